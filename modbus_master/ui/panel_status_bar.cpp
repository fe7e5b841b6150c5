/*
 * A status bar of labelled panels created once and addressed by index. The first panel is
 * narrower, and the last one stretches. Texts for indexes outside the panels are ignored, and
 * reading one returns an empty string.
 */
#include "panel_status_bar.h"

namespace pollsim {

PanelStatusBar::PanelStatusBar(int panels, const QString& objectName, QWidget* parent)
    : QStatusBar(parent)
{
    setObjectName(objectName);
    setSizeGripEnabled(false);
    for (int i = 0; i < panels; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("Panel%1").arg(i));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        // Panel 0 is at least 40 pixels wide, each other panel at least 160.
        label->setMinimumWidth(i == 0 ? 40 : 160);
        // The last panel takes what is left.
        addWidget(label, i == panels - 1 ? 1 : 0);
        panels_ << label;
    }
}

void PanelStatusBar::setPanelText(int panel, const QString& text)
{
    if (panel >= 0 && panel < panels_.size())
        panels_[panel]->setText(text);
}

QString PanelStatusBar::panelText(int panel) const
{
    return panel >= 0 && panel < panels_.size() ? panels_[panel]->text() : QString();
}

} // namespace pollsim
