#pragma once

#include <QObject>
#include <QString>
#include <gtest/gtest.h>
#include <stdexcept>

// The child of `parent` with that type and object name; a failed expectation and null when
// there is none.
template <typename Widget> Widget* Find(const QObject& parent, const char* name) {
    auto* widget = parent.findChild<Widget*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << "no control " << name;
    return widget;
}

// The same child for a test that cannot go on without it: a missing one fails the test and
// ends the case with an exception.
template <typename Widget> Widget& FindOrStop(const QObject& parent, const char* name) {
    auto* widget = parent.findChild<Widget*>(QLatin1String(name));
    if (widget == nullptr) {
        ADD_FAILURE() << "no control " << name;
        throw std::runtime_error(name);
    }
    return *widget;
}
