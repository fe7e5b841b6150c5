// A status bar of fixed panels addressed by number, as the windows' status texts are.
#pragma once

#include <QLabel>
#include <QList>
#include <QStatusBar>

namespace pollsim {

class PanelStatusBar : public QStatusBar {
    Q_OBJECT
public:
    PanelStatusBar(int panels, const QString& objectName, QWidget* parent = nullptr);
    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;
    int panelCount() const { return int(panels_.size()); }

private:
    QList<QLabel*> panels_;
};

} // namespace pollsim
