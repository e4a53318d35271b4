/*
 * Lets gtest print QString and QStringList values as readable text when a comparison fails; the
 * overloads are global because argument-dependent lookup searches Qt's namespace.
 */
#pragma once

#include "Windows.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{';
    for (const QString& s : list) {
        PrintTo(s, out);
        *out << ' ';
    }
    *out << '}';
}

namespace kestrel::test {} // namespace kestrel::test
