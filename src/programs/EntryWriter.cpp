/*
 * Checks and stores one program slot: formatProgramEntry() yields either a line or a refusal, and
 * a refused entry leaves the slot's stored value untouched.
 */
#include "programs/EntryWriter.h"

#include "foundation/Settings.h"
#include "foundation/Shared.h"
#include "platform/MessageService.h"

namespace kestrel {

bool writeProgramEntry(Settings& settings, MessageService& messages, QWidget* parent, int slot,
                       const ProgramEntryFields& fields)
{
    // A slot out of range fails without a message, unlike refused fields.
    if (slot < 1 || slot > 21)
        return false;
    const FormattedEntry entry = formatProgramEntry(fields);
    if (entry.refusal != EntryRefusal::None) {
        messages.messageBox(parent, entryRefusalText(entry.refusal), kAppTitle,
                            MessageIcon::Exclamation, MessageButtons::Ok);
        return false;
    }
    return settings.WriteSetting(kProgramIconsSection, programKey(slot), entry.value);
}

} // namespace kestrel
