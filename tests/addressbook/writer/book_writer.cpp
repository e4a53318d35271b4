// The child of the book writers' signal test: starts as the program does (removing stale
// temporary files of the books, ending cleanly on SIGTERM and SIGHUP), says "ready" and
// appends an entry to the White Pages round after round until a signal ends it, which it
// answers between two writes. Usage: book_writer <data folder>
#include "addressbook/AddressBook.h"
#include "addressbook/AddressRecord.h"
#include "platform/linux/TerminationSignals.h"

#include <QCoreApplication>
#include <cstdio>

using namespace kestrel;

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool ending = false;
    const TerminationSignals termination([&ending](int) { ending = true; });
    if (!termination.watching())
        return 3;
    removeStaleBookFiles(folder);
    std::puts("ready");
    std::fflush(stdout);
    for (int round = 0; !ending; ++round) {
        const AddressRecord entry =
            makeAddressRecord({QStringLiteral("Round"), QString::number(round)});
        if (!AppendRecord(folder, Book::WhitePages, entry).ok())
            return 1;
        QCoreApplication::processEvents();
    }
    return 0;
}
