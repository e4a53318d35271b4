#pragma once

#include "FileBuilders.h"

#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QSize>

// Runs the parser on damaged files. The sanitized test executable compiles the parser itself
// with AddressSanitizer and UndefinedBehaviorSanitizer, and these helpers feed it buffers of
// exactly the file's size, so any read outside the file, overflow or undefined shift fails it.
namespace kestrel::icons::test {

// How many icons are looked at one by one; of a file with more, the last one too.
inline constexpr int kExercisedIcons = 16;

struct Outcome
{
    int count = 0;
    QList<QSize> icons; // the size of the image each icon looked at draws, QSize() for none
};

QSize sizeOf(const QImage& image);

// Everything the parser gives for the bytes, copied to an exact-size buffer, with the promises
// every answer keeps checked by GoogleTest expectations.
Outcome exerciseExact(QByteArrayView bytes);

// The same for one image (DIB or PNG) given to the decoder directly.
void decodeExact(QByteArrayView image);

// The images of the depths.ico fixture.
QList<QByteArray> depthImages();

// Icons 1 32x32/32, 2 16x16/4, 3 20x20/24; groups {1, 2}, {3}, {2}.
BuiltPe handMadePe();
// Icons 1 32x32/32, 2 16x16/4; groups MAIN {1, 2}, 2 {2}.
BuiltNe handMadeNe(quint16 alignShift = 4);

} // namespace kestrel::icons::test
