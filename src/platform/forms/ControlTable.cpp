/*
 * Turns the rows of a window's control table into controls, one by one in their order, so a
 * container's row must come before the rows that name it.
 */
#include "platform/forms/ControlTable.h"

#include "platform/forms/Pictures.h"

#include <QtGlobal>

namespace kestrel::forms {

void rowFault(const ControlRow& row, const char* fault)
{
    qFatal("control table, row %s: %s", qPrintable(row.name.toString()), fault);
}

QImage rowPicture(const char* path)
{
    const QString file = QString::fromLatin1(path);
    // The suffix test is case-sensitive: a name ending in .XPM goes to QImage.
    return file.endsWith(QLatin1String(".xpm")) ? readXpm(file) : QImage(file);
}

Control* Form::add(const ControlRow& row)
{
    return row.control.make(*this, row);
}

void Form::addControls(std::initializer_list<ControlRow> rows)
{
    for (const ControlRow& row : rows)
        add(row);
}

} // namespace kestrel::forms
