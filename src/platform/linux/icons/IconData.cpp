#include "platform/linux/icons/FileIcons.h"
#include "platform/linux/icons/IconImage.h"
#include "platform/linux/icons/IconResources.h"

namespace kestrel::icons {

int countIconsInData(QByteArrayView file)
{
    return int(iconGroups(file).size());
}

QImage loadIconFromData(QByteArrayView file, int index)
{
    if (index < 0)
        return {};
    const QList<IconGroup> groups = iconGroups(file);
    if (index >= groups.size())
        return {};
    return drawingImage(groups[index]);
}

} // namespace kestrel::icons
