// The commit record of a set: its fields written one after another, and
// read back as outside input.
#include "common/utils/file_set_record.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "common/platform/paths.h"
#include "common/utils/file_set_names.h"
#include "common/utils/files.h"

namespace Utils {
namespace set_record {

const char kWriting[] = "writing";
const char kCommitting[] = "commit";

namespace {

const char kMagic[] = "gamedata_converter file set 2";

// One field after another from the record's bytes.
class FieldReader {
public:
    explicit FieldReader(std::string_view bytes) : bytes_(bytes) {}

    // The next field; false at the end of the bytes, and also for bytes at
    // the end that lack their NUL (Partial() is then true).
    bool Next(std::string_view *field)
    {
        if (position_ >= bytes_.size())
            return false;
        size_t end = bytes_.find('\0', position_);
        if (end == std::string_view::npos) {
            partial_ = true;
            tail_ = bytes_.substr(position_);
            position_ = bytes_.size();
            return false;
        }
        *field = bytes_.substr(position_, end - position_);
        position_ = end + 1;
        return true;
    }

    bool Partial() const { return partial_; }
    // The bytes of the field that lacks its NUL.
    std::string_view Tail() const { return tail_; }

private:
    std::string_view bytes_;
    std::string_view tail_;
    size_t position_ = 0;
    bool partial_ = false;
};

} // namespace

void Writer::Put(std::string_view field)
{
    if (error_ == 0 &&
        (std::fwrite(field.data(), 1, field.size(), file_) != field.size() || std::fputc('\0', file_) == EOF))
        error_ = errno;
}

void Writer::Head(std::string_view tag, const char *state, std::string_view main_name,
                  std::string_view owned_name, bool owned_created)
{
    Put(kMagic);
    Put(tag);
    Put(state);
    Put(main_name);
    Put(owned_name.empty() ? "0" : "1");
    if (!owned_name.empty()) {
        Put(owned_name);
        Put(owned_created ? "1" : "0");
    }
}

void Writer::Entry(bool owned, std::string_view target)
{
    Put(owned ? "1" : "0");
    Put(target);
}

bool Writer::Close()
{
    FILE *file = file_;
    file_ = nullptr;
    return FlushAndClose(file, error_);
}

Parsed Parse(std::string_view bytes, const std::string &main_name, const std::string &owned_name,
             size_t max_entries, NameRule owned_rule, Record *record)
{
    FieldReader reader(bytes);
    std::string_view field;
    // Only a first record is written in place, so only it can be cut short,
    // and only within a field that it would have written; a commit record
    // replaces it whole.
    bool first = true;
    auto ran_out = [&](auto fits) {
        return first && (!reader.Partial() || fits(reader.Tail())) ? Parsed::CutShort : Parsed::Invalid;
    };
    auto begins = [](std::string_view whole) {
        return [whole](std::string_view tail) { return whole.substr(0, tail.size()) == tail; };
    };
    // The start of a name, in the spelling of the record's writer, which
    // may differ from the caller's where the system ignores letter case.
    auto begins_name = [](const std::string &whole) {
        return [&whole](std::string_view tail) {
            return tail.size() <= whole.size() &&
                   Platform::SameEntryName(tail, std::string_view(whole).substr(0, tail.size()));
        };
    };
    auto flag = [](std::string_view tail) { return tail == "0" || tail == "1"; };

    if (!reader.Next(&field))
        return ran_out(begins(kMagic));
    if (field != kMagic)
        return Parsed::Invalid;
    if (!reader.Next(&field))
        return ran_out([](std::string_view tail) {
            return tail.size() < 16 && tail.find_first_not_of("0123456789abcdef") == std::string_view::npos;
        });
    if (!set_names::IsTag(field))
        return Parsed::Invalid;
    record->tag = std::string(field);
    if (!reader.Next(&field))
        return ran_out(begins(kWriting));
    if (field != kWriting && field != kCommitting)
        return Parsed::Invalid;
    record->committing = field == kCommitting;
    first = !record->committing;
    if (!reader.Next(&field))
        return ran_out(begins_name(main_name));
    if (!Platform::SameEntryName(field, main_name))
        return Parsed::Invalid;
    record->main_name = std::string(field);
    if (!reader.Next(&field))
        return ran_out(flag);
    if (field != "0" && field != "1")
        return Parsed::Invalid;
    record->has_owned = field == "1";
    if (record->has_owned) {
        if (!reader.Next(&field))
            return ran_out(begins_name(owned_name));
        if (owned_name.empty() || !Platform::SameEntryName(field, owned_name))
            return Parsed::Invalid;
        if (!reader.Next(&field))
            return ran_out(flag);
        if (field != "0" && field != "1")
            return Parsed::Invalid;
        record->owned_created = field == "1";
    }
    if (!record->committing)
        return reader.Next(&field) || reader.Partial() ? Parsed::Invalid : Parsed::Whole;

    const size_t folders = record->has_owned ? 2 : 1;
    std::string target;
    while (reader.Next(&field)) {
        Record::Entry entry;
        if (!set_names::IsNumber(field) || (entry.folder = set_names::NumberOf(field)) >= folders)
            return Parsed::Invalid;
        if (!reader.Next(&field))
            return Parsed::Invalid;
        target.assign(field);
        // In the main file's folder the main file is the one file of the
        // set; in the owned folder, a name its owner could have given.
        if (!Platform::IsSingleName(target) ||
            (entry.folder == 0 ? !Platform::SameEntryName(target, main_name)
                               : !owned_rule || !owned_rule(target)))
            return Parsed::Invalid;
        if (record->entries.size() >= max_entries)
            return Parsed::Invalid;
        entry.target = field;
        record->entries.push_back(entry);
    }
    if (reader.Partial())
        return Parsed::Invalid;
    // A run gives each of its files one entry: a record that names one
    // file twice would have one entry's new file replace another's.
    std::vector<std::string> keys;
    keys.reserve(record->entries.size());
    for (const Record::Entry &entry : record->entries)
        keys.push_back(std::to_string(entry.folder) + "/" + Platform::EntryNameKey(entry.target));
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) == keys.end() ? Parsed::Whole : Parsed::Invalid;
}

} // namespace set_record
} // namespace Utils
