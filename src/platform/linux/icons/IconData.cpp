/*
 * Joins finding an icon group in bytes with drawing it; a group without decodable images gives a
 * null image.
 */
#include "platform/linux/icons/FileIcons.h"
#include "platform/linux/icons/IconImage.h"
#include "platform/linux/icons/IconResources.h"

namespace kestrel::icons {

int countIconsInData(QByteArrayView file)
{
    return iconCount(file);
}

QImage loadIconFromData(QByteArrayView file, int index)
{
    return drawingImage(iconGroup(file, index));
}

} // namespace kestrel::icons
