#pragma once

#include "foundation/Shared.h"

#include <QString>
#include <cstdint>

namespace kestrel {

// The two books of the address book. Each is one file of 190-byte records in the program's
// folder, without header, separator or line end; record k (from 1) starts at byte
// (k - 1) * 190. A missing file is an empty book.
enum class Book
{
    WhitePages,
    YellowPages
};

// "address.yel" or "address.whi".
QString bookFileName(Book book);
// "Yellow Pages" or "White Pages".
QString bookName(Book book);
// The book the list window shows.
inline Book bookOnShow(const Shared& shared)
{
    return shared.YellowPagesShown ? Book::YellowPages : Book::WhitePages;
}

// Record numbers are 16-bit, so a book holds at most this many entries.
inline constexpr int kMaxAddressCount = 32767;

// The number of records in a file of this many bytes: the length divided by 190, rounded to
// the nearest whole number, a half to the even neighbour (95 bytes hold 0, 285 hold 2).
std::int64_t recordCount(std::int64_t fileLength);

// What went wrong with a book file, in words for the user; empty when all went well. The
// book files are changed only by replacing them whole, so after a failure the file is as it
// was, unless `replaced` says that the new book took its place and only the sync of its
// folder failed: the change is made then, but may not survive a machine that stops at once.
struct BookOutcome
{
    QString problem;
    bool replaced = false;
    bool ok() const { return problem.isEmpty(); }
};

// Removes what book writes cut short by a kill leave in the folder: the temporary files of the
// two books ("address.whi.tmp-" and six letters or digits, beside the book or beside the file
// a link to it leads to), once they are more than a minute old; nothing else. Returns how
// many were removed. The program does this at its start.
int removeStaleBookFiles(const QString& folder);

// Reads the book on show into AddressTable (1..N, element 0 a blank scratch record) and sets
// AddressCount. A record cut short by the end of the file reads with spaces for the missing
// bytes. A file that is no plain file, or cannot be read, reads as an empty book; a file of
// more than 32767 records shows its first 32767. Both report why.
BookOutcome ReadBook(Shared& shared, const QString& folder);

// Writes the record after the last record of the book. Refused when the book already holds
// 32767 entries.
BookOutcome AppendRecord(const QString& folder, Book book, const AddressRecord& record);

// Writes the record as record k (1..32767) of the book; a book shorter than that grows, the
// records between being blank.
BookOutcome OverwriteRecord(const QString& folder, Book book, int k, const AddressRecord& record);

// How an edited entry was saved by saveEditedRecord.
enum class EditSaved
{
    InPlace,    // over its own record
    AsNewEntry, // its record was gone, so it was appended
};

struct EditOutcome
{
    BookOutcome outcome;
    EditSaved saved = EditSaved::InPlace;
};

// Saves an edited entry that was record k and held `original` when the edit began. The
// entry replaces record k when that still holds the original, otherwise the first record
// that does (entries before it were deleted meanwhile, which renumbers the ones after);
// when no record holds it any more, the entry is appended instead of replacing another.
EditOutcome saveEditedRecord(const QString& folder, Book book, int k, const AddressRecord& original,
                             const AddressRecord& record);

// Reads record k of the book on show into AddressTable(0).
BookOutcome ReadRecord(Shared& shared, const QString& folder, int k);

// Removes record k from the book; the records after it move up by one and keep their order
// and bytes. The book is replaced by a copy without the record only when the copy was
// written whole, so that a crash or a full disk leaves either the old book or the new one.
// Refused, leaving the book as it is, when record k of the file is not `shown`, the entry the
// user chose (another program changed the book meanwhile).
BookOutcome DeleteRecord(const QString& folder, Book book, int k, const AddressRecord& shown);

} // namespace kestrel
