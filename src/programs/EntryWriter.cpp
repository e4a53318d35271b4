#include "programs/EntryWriter.h"

#include "foundation/App.h"
#include "platform/Platform.h"
#include "programs/ProgramIcons.h"

namespace kestrel {

bool writeProgramEntry(App& app, QWidget* parent, int slot, const ProgramEntryFields& fields)
{
    if (slot < 1 || slot > 21)
        return false;
    const FormattedEntry entry = formatProgramEntry(fields);
    if (entry.refusal != EntryRefusal::None) {
        app.platform.messageBox(parent, entryRefusalText(entry.refusal), kAppTitle,
                                MessageIcon::Exclamation, MessageButtons::Ok);
        return false;
    }
    return app.settings.WriteSetting(kProgramIconsSection, programKey(slot), entry.value);
}

void reloadProgramButtons(App& app)
{
    // The bar is a window of a higher layer; it offers its program buttons through the narrow
    // interface the loader draws on.
    if (auto* buttons = dynamic_cast<ProgramButtons*>(app.forms.find(QStringLiteral("Form1"))))
        LoadProgramIcons(app, *buttons);
}

} // namespace kestrel
