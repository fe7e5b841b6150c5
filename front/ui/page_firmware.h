#pragma once

#include "ui/pages.h"


namespace zkfront {

// Page 8 "Firmware Update": its controls stay hidden and disabled.
class PageFirmwareWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageFirmwareWidget(QWidget* parent = nullptr);
};

} // namespace zkfront
