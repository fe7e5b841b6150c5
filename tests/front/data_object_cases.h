// Case tables and helpers shared by the relay data-object tests.
#pragma once

#include "relay/calib.h"
#include "relay/conversions.h"
#include "relay/dp.h"
#include "relay/faults.h"
#include "relay/prosess.h"
#include "relay/rtc.h"
#include "relay/settings.h"

#include <QLocale>

#include <functional>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

namespace zkfront::test {

// Sets the default locale for one test and puts the previous one back.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);

inline QString q(const char* text) {
    return QString::fromUtf8(text);
}

// A triplet case: `prior` (if any) is decoded first, so a dropped value shows as the prior
// one. Digits may hold '\0' or non-digits for ill-formed fields.
struct TripletCase {
    char letter;
    const char* prior; // nullptr: start from the initial value
    const char* digits;
    const char* expected;
};

template <typename Object> void decode(Object& o, char letter, const char* d) {
    o.Decode(letter, d[0], d[1], d[2]);
}

// A field of a text object by its letter, with its initial text.
template <typename Object> struct Field {
    char letter;
    std::function<QString(const Object&)> get;
    const char* initial;
};

template <typename Object>
QString fieldOf(const std::vector<Field<Object>>& fields, const Object& o, char letter) {
    for (const auto& f : fields)
        if (f.letter == letter)
            return f.get(o);
    ADD_FAILURE() << "no field " << letter;
    return {};
}

// Decodes `prior` (if any), then `digits`, and checks the letter's field.
template <typename Object>
void checkTripletCases(const std::vector<Field<Object>>& fields, const TripletCase* begin,
                       const TripletCase* end) {
    for (const TripletCase* c = begin; c != end; ++c) {
        Object o;
        if (c->prior)
            decode(o, c->letter, c->prior);
        decode(o, c->letter, c->digits);
        EXPECT_EQ(fieldOf(fields, o, c->letter), q(c->expected))
            << c->letter << " " << (c->prior ? c->prior : "-") << " -> " << c->digits;
    }
}

} // namespace zkfront::test
