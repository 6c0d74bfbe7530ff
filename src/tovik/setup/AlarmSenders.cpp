// The DVR-wide alarm settings of generation 4, the "configuration" child of
// each "alarm" element: the digital inputs and outputs and the e-mail, FTP,
// SMS and voice-dialer senders.
#include <cstring>

#include "tovik/setup/AlarmModel.h"
#include "tovik/setup/FixedText.h"
#include "tovik/util/DecimalText.h"

namespace tovik::setup {

namespace {

using namespace alarm;

// LinkEndChild hands the new element to the parent, which owns and frees it. Callers use the
// returned pointer to set attributes and must not delete it.
TiXmlElement* Append(TiXmlElement* parent, const char* name) {
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

// The position of an attribute's word in a table; `field` keeps its value
// when the attribute is missing or the table lacks the word.
void ReadPosition(const TiXmlElement* e, const char* name, std::span<const Word> table, int32_t& field) {
    const char* word = e->Attribute(name);
    // A missing attribute comes back as null, so it is turned into -1 here and PositionOfWord is
    // not called for it.
    const int position = word ? PositionOfWord(word, table) : -1;
    if (position >= 0) field = position;
}

// The word at a position of a table, written only when there is one.
void WritePosition(TiXmlElement* e, const char* name, std::span<const Word> table, int32_t position) {
    // An index outside the table leaves the attribute out, and ReadPosition then keeps the reset
    // value on the next read. With a table of two words, position 1 is written while 2 and -1 are
    // not.
    if (position >= 0 && static_cast<std::size_t>(position) < table.size()) e->SetAttribute(name, table[position].word);
}

// Taking the array by reference keeps its length in the type, so TextOfField sees a field of N
// characters and not a bare pointer. A plain char pointer does not match this template.
template <std::size_t N>
void WriteText(TiXmlElement* e, const char* name, const char (&field)[N]) {
    e->SetAttribute(name, TextOfField(field).c_str());
}

std::string AllWords(std::span<const Word> table) {
    std::string joined;
    // The comma goes in front of a word once there is text before it, so "a" and "b" give "a,b"
    // and an empty table gives an empty string.
    for (const Word& w : table) joined += (joined.empty() ? "" : ",") + std::string(w.word);
    return joined;
}

// Counts element children of whatever name; text and comments between them do not count. The
// result is therefore an upper bound for the numbered entries of a section.
int ChildCount(const TiXmlElement* e) {
    int count = 0;
    for (const TiXmlElement* child = e->FirstChildElement(); child; child = child->NextSiblingElement()) ++count;
    return count;
}

// The entry of a numbered input or output: 1 to the section's child count,
// each number once; anything else has no place in the array.
int Slot(const TiXmlElement* child, int room, std::vector<bool>& taken) {
    const int n = ReadDecimal(child->Attribute("no"));
    // The range test must come before the lookup in `taken`, which has `room` entries. With room
    // for 3, number 3 gives index 2; a second 3, a 0 or a 4 gives -1.
    if (n < 1 || n > room || taken[static_cast<std::size_t>(n - 1)]) return -1;
    taken[static_cast<std::size_t>(n - 1)] = true;
    return n - 1;
}

}  // namespace

// Resets the record and then fills it section by section from the first child of each name. A
// section that is absent stays in its reset state.
void AlarmModel::ReadSenders(TiXmlElement* configuration) {
    // The last "configuration" wins whole: what it lacks reads as reset.
    const long rules = record_.RuleSetData;
    // The rule list does not come from this element, so its value is carried over the reset. The
    // input and output arrays of an earlier call stay alive in their stores, although the record
    // no longer points to them.
    record_ = _ALARM{};
    record_.RuleSetData = rules;
    if (TiXmlElement* e = configuration->FirstChildElement("di")) ReadInputs(e);
    if (TiXmlElement* e = configuration->FirstChildElement("do")) ReadOutputs(e);
    if (TiXmlElement* e = configuration->FirstChildElement("email")) {
        EMAIL_DATA& m = record_.Email;
        CopyText(m.Ip, e->Attribute("ip"));
        CopyText(m.User, e->Attribute("user"));
        CopyText(m.Passwd, e->Attribute("passwd"));
        CopyText(m.Sender, e->Attribute("sender"));
        // The index is a position in the fixed table, not in the list the DVR sent with it, so
        // another order in that list does not shift it. WriteSenders looks the word up in the same
        // table.
        ReadPosition(e, "smtp_auth", kStatus, m.StatusIndex);
        ParseList(e->Attribute("smtp_auth_list"), kStatus, kListSlots, m.EmailDesc, m.EmailDescCount);
    }
    if (TiXmlElement* e = configuration->FirstChildElement("ftp")) {
        FTP_DATA& f = record_.Ftp;
        CopyText(f.Ip, e->Attribute("ip"));
        CopyText(f.User, e->Attribute("user"));
        CopyText(f.Passwd, e->Attribute("passwd"));
        ReadPosition(e, "passive_mode", kStatus, f.StatusIndex);
        ParseList(e->Attribute("passive_mode_list"), kStatus, kListSlots, f.FtpDesc, f.FtpDescCount);
    }
    if (TiXmlElement* e = configuration->FirstChildElement("sms")) {
        SMS_DATA& s = record_.Sms;
        CopyText(s.ComPort, e->Attribute("com_port"));
        ReadPosition(e, "baudrate", kBaudRates, s.BaudRateIndex);
        ParseList(e->Attribute("baudrate_list"), kBaudRates, kListSlots, s.BaudRateDesc, s.BaudRateDescCount);
    }
    if (TiXmlElement* e = configuration->FirstChildElement("voicedialer")) {
        VOICE_DIALER& v = record_.Dial;
        // Unlike the SMS port, which is kept as text, this port is a position in the status table
        // and has to be written back through that table.
        ReadPosition(e, "com_port", kStatus, v.ComPort);
        ReadPosition(e, "dialmode", kDialModes, v.StatusIndex);
        ParseList(e->Attribute("dialmode_list"), kDialModes, kListSlots, v.DialDesc, v.DialDescCount);
    }
}

void AlarmModel::ReadInputs(TiXmlElement* section) {
    DI_DATA& d = record_.DiData;
    d.MaxDiCount = ReadDecimal(section->Attribute("di_count"));
    ParseList(section->Attribute("stat_list"), kInputStates, kListSlots, d.StatDesc, d.StatDescCount);
    const int room = ChildCount(section);
    // The extra entry keeps the array from being empty when the section has no children. The store
    // holds the arrays by pointer, so when it grows the arrays stay where they are and `Set`
    // remains valid.
    inputStore_.push_back(std::make_unique<DI_SET[]>(static_cast<std::size_t>(room) + 1));
    d.Set = inputStore_.back().get();
    // The record carries a bare pointer and a count; the true length is kept here under the
    // array's address, so that WriteSenders can limit its loop.
    setRooms_[d.Set] = room;
    std::vector<bool> taken(static_cast<std::size_t>(room));
    for (TiXmlElement* child = section->FirstChildElement("di"); child; child = child->NextSiblingElement("di")) {
        // Each "di" child is counted, also one whose number is refused below. Two children
        // numbered 1 and 5 give a count of 2 and a room of 2, but fill the first entry alone.
        ++d.SetCount;
        const int slot = Slot(child, room, taken);
        if (slot < 0) continue;
        // The entry's place follows from its number, not from its order in the document. A `No`
        // below 1 marks an unfilled entry for WriteSenders.
        d.Set[slot].No = slot + 1;
        ReadPosition(child, "stat", kInputStates, d.Set[slot].StatusIndex);
    }
}

void AlarmModel::ReadOutputs(TiXmlElement* section) {
    DO_DATA& d = record_.DoData;
    d.MaxDoCount = ReadDecimal(section->Attribute("do_count"));
    ParseList(section->Attribute("stat_list"), kStatus, kListSlots, d.StatDesc, d.StatDescCount);
    // The returned words are kept because the hold time of each output is looked up in this list,
    // not in the fixed table.
    const std::vector<std::string> durations =
        ParseList(section->Attribute("duration_list"), kDurations, kListSlots, d.DurationDesc, d.DurationDescCount);
    const int room = ChildCount(section);
    outputStore_.push_back(std::make_unique<DO_SET[]>(static_cast<std::size_t>(room) + 1));
    d.Set = outputStore_.back().get();
    setRooms_[d.Set] = room;
    std::vector<bool> taken(static_cast<std::size_t>(room));
    for (TiXmlElement* child = section->FirstChildElement("do"); child; child = child->NextSiblingElement("do")) {
        ++d.SetCount;
        const int slot = Slot(child, room, taken);
        if (slot < 0) continue;
        DO_SET& set = d.Set[slot];
        set.No = slot + 1;
        ReadPosition(child, "stat", kStatus, set.StatusIndex);
        if (const char* duration = child->Attribute("duration")) {
            for (std::size_t i = 0; i < durations.size(); ++i) {
                // The first equal word wins, and a word that is not in the list leaves the index
                // as it was. With "5" and "10" in the list, a duration of "10" gives index 1.
                if (durations[i] == duration) {
                    set.DurationIndex = static_cast<int32_t>(i);
                    break;
                }
            }
        }
    }
}

// Appends the six sections without removing any that are there already. The element should come
// without them, since ReadSenders takes the first of each name and would miss the new ones.
void AlarmModel::WriteSenders(TiXmlElement* configuration) const {
    // Limits a record's count to the entries its array was made with. A count of 8 on an array
    // made for 4 gives 4, and a pointer that is not in setRooms_ gives 0, so nothing is read
    // through it.
    const auto room = [this](const void* set, int32_t count) {
        auto it = setRooms_.find(set);
        return it == setRooms_.end() ? 0 : std::min<int>(count, it->second);
    };
    const DI_DATA& di = record_.DiData;
    TiXmlElement* inputs = Append(configuration, "di");
    inputs->SetAttribute("di_count", di.MaxDiCount);
    inputs->SetAttribute("stat_list", kInputStateList);
    // Entries no input of the document filled have no number to write.
    for (int i = 0; i < room(di.Set, di.SetCount); ++i) {
        if (di.Set[i].No < 1) continue;
        TiXmlElement* input = Append(inputs, "di");
        input->SetAttribute("no", di.Set[i].No);
        WritePosition(input, "stat", kInputStates, di.Set[i].StatusIndex);
    }

    const DO_DATA& dout = record_.DoData;
    TiXmlElement* outputs = Append(configuration, "do");
    outputs->SetAttribute("do_count", dout.MaxDoCount);
    outputs->SetAttribute("stat_list", kStatusList);
    outputs->SetAttribute("duration_list", kDurationList);
    for (int i = 0; i < room(dout.Set, dout.SetCount); ++i) {
        const DO_SET& set = dout.Set[i];
        // Same rule as for the inputs: a number below 1 means that no output was stored at this
        // place.
        if (set.No < 1) continue;
        TiXmlElement* output = Append(outputs, "do");
        output->SetAttribute("no", set.No);
        WritePosition(output, "stat", kStatus, set.StatusIndex);
        // The hold time is a position in the list the DVR sent; the fixed
        // list only when it sent none.
        const char* duration = OwnsSlots(dout.DurationDesc)
                                   ? SlotWord(dout.DurationDesc, dout.DurationDescCount, set.DurationIndex, kDurations)
                               : set.DurationIndex >= 0 && static_cast<std::size_t>(set.DurationIndex) < kDurations.size()
                                   ? kDurations[static_cast<std::size_t>(set.DurationIndex)].word
                                   : nullptr;
        // A null word means that the index has no entry in the list in use. The attribute is then
        // left out, and ReadOutputs keeps the reset index.
        if (duration) output->SetAttribute("duration", duration);
    }

    const EMAIL_DATA& m = record_.Email;
    TiXmlElement* email = Append(configuration, "email");
    WriteText(email, "ip", m.Ip);
    WritePosition(email, "smtp_auth", kStatus, m.StatusIndex);
    WriteText(email, "user", m.User);
    WriteText(email, "passwd", m.Passwd);
    WriteText(email, "sender", m.Sender);
    email->SetAttribute("smtp_auth_list", kStatusList);

    const FTP_DATA& f = record_.Ftp;
    TiXmlElement* ftp = Append(configuration, "ftp");
    WriteText(ftp, "ip", f.Ip);
    WritePosition(ftp, "passive_mode", kStatus, f.StatusIndex);
    WriteText(ftp, "user", f.User);
    WriteText(ftp, "passwd", f.Passwd);
    ftp->SetAttribute("passive_mode_list", kStatusList);

    const SMS_DATA& s = record_.Sms;
    TiXmlElement* sms = Append(configuration, "sms");
    WriteText(sms, "com_port", s.ComPort);
    WritePosition(sms, "baudrate", kBaudRates, s.BaudRateIndex);
    // The list is built from the same table that gives the selected word, so the two cannot drift
    // apart. The temporary string lives until the call returns, and the element keeps its own
    // copy.
    sms->SetAttribute("baudrate_list", AllWords(kBaudRates).c_str());

    const VOICE_DIALER& v = record_.Dial;
    TiXmlElement* dialer = Append(configuration, "voicedialer");
    WritePosition(dialer, "com_port", kStatus, v.ComPort);
    WritePosition(dialer, "dialmode", kDialModes, v.StatusIndex);
    dialer->SetAttribute("dialmode_list", kDialModeList);
}

}  // namespace tovik::setup
