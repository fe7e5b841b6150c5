// Shows a display refresh on the window's pages: finds each named control once, then writes
// only what changed since the last refresh, so a refresh that changes nothing repaints
// nothing (the refresh runs about 19 times a second).
#pragma once

#include "logic/display_refresh.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QTableWidget;
class QWidget;

namespace zkfront {

class DisplayView : public QObject {
    Q_OBJECT
public:
    // `pages`: the widgets below which the named controls are found.
    DisplayView(QList<QWidget*> pages, QObject* parent = nullptr);

    void apply(const DisplayRefresh& refresh);

private:
    struct Target {
        QPointer<QWidget> widget;
        QString shown; // seven-segment displays: the text last sent
    };
    Target& target(QLatin1StringView control);
    void applyGrid(const DisplayRefresh& refresh);

    QList<QWidget*> pages_;
    QHash<QString, Target> targets_;
    QTableWidget* grid_ = nullptr;
    bool gridLooked_ = false;
    int applies_ = 0;
};

} // namespace zkfront
