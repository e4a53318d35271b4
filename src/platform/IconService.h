#pragma once

#include <QImage>
#include <QString>

namespace kestrel {

// Icons of program files, counted from 0.
class IconService
{
public:
    virtual ~IconService() = default;

    virtual int iconCount(const QString& file) = 0;
    // A null image when there is no such icon.
    virtual QImage extractIcon(const QString& file, int index) = 0;
};

} // namespace kestrel
