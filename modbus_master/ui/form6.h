// The trend plot window: up to ten values of the multi-poll answers against time. Created at
// start-up; the multi-poll window's plot button shows it. Still an empty shell.
//
// Feeding: the multi-poll window's tick calls form2.poll().answered(address, answer) after
// every successful answer, with answer[p - 1] the value at 1-based position p. The plot sets
// that hook when it is created and takes a point for each visible channel mapped to that
// address and a position inside the answer.
#pragma once

#include <QMainWindow>

namespace pollsim {

class TForm6 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
};

} // namespace pollsim
