#include "code_page_437.h"
#include "sources.h"
#include "syslevel.h"
#include "text.h"

#include <algorithm>
#include <set>

namespace syslevel {

std::string reportText(std::string_view utf8) {
    return cp437::fromUtf8(utf8);
}

// Report text without blanks at either end, and never empty.
static std::string cleanText(std::string_view text, std::string_view fallback) {
    auto clean = reportText(text);
    auto trimmed = std::string(trim(clean));
    return trimmed.empty() ? std::string(fallback) : trimmed;
}

// As cleanText, with inner blanks joined by '_' so that the text stays one word.
static std::string cleanWord(std::string_view text, std::string_view fallback) {
    auto word = cleanText(text, fallback);
    for (char& c : word)
        if (c == ' ')
            c = '_';
    return word;
}

// The tab label is the longest tail of the name line behind white space
// with at most 16 characters, so the tag goes last, behind a blank and a
// word long enough that no white space in front of it is in reach. The
// word says what kind of component it is; the name and its levels come
// first, where the status line shows them.
static std::string tabForm(const Entry& entry) {
    return abbreviate(cleanText(entry.tag, "?"), kTabChars);
}

std::string tabOf(const Entry& entry) {
    return cp437::toUtf8(tabForm(entry));
}

// The name and its levels, then what is said of it (the session, the
// source package) and its description, then the kind word and the tag.
// Where the name, its levels and the note would not fit, the kind word
// gives way first: behind the tag it need only be long enough that the
// tab rule cannot reach in front of it.
static std::string nameLine(const Entry& entry) {
    auto tag = tabForm(entry);
    auto kind = abbreviate(cleanWord(entry.kind, ""), 40);
    if (kind.size() < kTabChars)
        kind = "system-component";
    auto endWith = [&](std::size_t kindChars) {
        return ", " + abbreviate(kind, kindChars) + ' ' + tag;
    };
    std::size_t shortestKind = tag.size() > kTabChars ? 1 : kTabChars + 1 - tag.size();

    auto start = cleanText(entry.name, "?") + ' ' + cleanWord(entry.current, "n/a");
    if (!trim(entry.prior).empty())
        start += " (prior " + cleanWord(entry.prior, "") + ')';
    auto note = cleanText(entry.note, "");
    auto head = note.empty() ? start : start + ", " + note;
    auto end = endWith(kind.size());
    auto fitKind = [&](std::size_t used) {
        auto room = kMaxLine > used + 3 + tag.size() ? kMaxLine - used - 3 - tag.size() : 0;
        return endWith(std::max(shortestKind, std::min(room, kind.size())));
    };
    // Without the note where even then it does not fit; a start too long
    // for any kind word is cut behind the mark, the kind kept whole.
    for (auto* candidate : {&head, &start}) {
        if (candidate->size() + end.size() <= kMaxLine)
            break;
        auto shorter = fitKind(candidate->size());
        if (candidate->size() + shorter.size() <= kMaxLine) {
            head = *candidate;
            end = shorter;
            break;
        }
        head = start;
    }
    auto room = kMaxLine - end.size();
    if (head.size() > room)
        return abbreviate(head, room) + end;
    auto description = cleanText(entry.description, "");
    if (!description.empty() && head.size() + 2 < room)
        head += ", " + abbreviate(description, room - head.size() - 2);
    return head + end;
}

// "Version", the short form padded to its field, the whole version, "ID"
// and the id. The reader cuts the version from the first blank and the id
// from the first "ID ", so nothing in front of the id may read "ID ".
static std::string versionLine(const Entry& entry) {
    auto version = cleanWord(entry.version, "n/a");
    auto field = shortVersion(version);
    field.resize(kVersionChars, ' ');
    field += ' ';
    if (auto at = field.find("ID "); at != std::string::npos)
        field[at + 2] = '_';
    std::string separator = version.ends_with("ID") ? ", ID " : " ID ";
    auto id = abbreviate(cleanWord(entry.id, "?"), kIdChars);
    auto room = kMaxLine - std::string_view("Version ").size() - field.size() - separator.size() -
                id.size();
    auto whole = abbreviate(version, room);
    if (whole.ends_with("ID"))
        separator = ", ID ";
    return "Version " + field + whole + separator + id;
}

std::string formatBlock(const Entry& entry) {
    auto current = cleanWord(entry.current, "");
    auto prior = cleanWord(entry.prior, "");
    auto forms = levelForms(current, prior, entry.focusOnAbi, entry.family.value_or(Family::Deb));
    std::string block;
    block += abbreviate(cleanText(entry.file, "?"), kMaxLine) + '\n';
    block += nameLine(entry) + '\n';
    block += versionLine(entry) + '\n';
    block += "Type " + cleanWord(entry.type, "?").substr(0, 2) + '\n';
    block += "Current CSD: " + (current.empty() ? std::string("n/a") : forms.current) + '\n';
    block += "Prior CSD: " + (prior.empty() ? std::string("none") : forms.prior) + '\n';
    block += '\n';
    return block;
}

// Forms of a long id that keep more of its end: "ncurses-base" gives
// "ncurses»", then "ncurse»e", ..., "n»s-base".
static std::vector<std::string> idForms(const std::string& id) {
    std::vector<std::string> forms{abbreviate(id, kIdChars)};
    if (id.size() <= kIdChars)
        return forms;
    for (std::size_t head = kIdChars - 2; head >= 1; --head)
        forms.push_back(id.substr(0, head) + kCutMark +
                        id.substr(id.size() - (kIdChars - 1 - head)));
    return forms;
}

// A long id with its last word kept whole: "ncurses-bin" gives "ncur»bin".
static std::string lastWordForm(const std::string& id) {
    auto separator = id.find_last_of("-_.:");
    if (id.size() <= kIdChars || separator == std::string::npos)
        return abbreviate(id, kIdChars);
    auto word = id.substr(separator + 1);
    if (word.empty() || word.size() > kIdChars - 3)
        return abbreviate(id, kIdChars);
    return id.substr(0, kIdChars - 1 - word.size()) + kCutMark + word;
}

void distinctIds(std::vector<Entry>& entries) {
    std::vector<std::string> ids, forms;
    std::map<std::string, int> count;
    for (auto& entry : entries) {
        ids.push_back(cleanWord(entry.id, "?"));
        forms.push_back(abbreviate(ids.back(), kIdChars));
        ++count[forms.back()];
    }
    // Long ids that cut to the same text keep their last words instead.
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (count[forms[i]] > 1)
            forms[i] = lastWordForm(ids[i]);
    std::set<std::string> used;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string chosen = used.count(forms[i]) ? "" : forms[i];
        for (auto& form : idForms(ids[i])) {
            if (!chosen.empty())
                break;
            if (!used.count(form))
                chosen = form;
        }
        for (int n = 2; chosen.empty(); ++n) {
            auto number = std::to_string(n);
            auto form = abbreviate(ids[i], kIdChars - number.size()) + number;
            if (!used.count(form))
                chosen = form;
        }
        used.insert(chosen);
        entries[i].id = cp437::toUtf8(chosen);
    }
}

void distinctTabs(std::vector<Entry>& entries) {
    for (auto& entry : entries)
        if (entry.category == Category::Package && !entry.package.empty())
            entry.tag = nameAndVersionTag(entry.package, entry.upstream);
    std::set<std::string> used;
    for (auto& entry : entries) {
        auto tab = tabForm(entry);
        for (int n = 2; used.count(tab); ++n) {
            auto number = ' ' + std::to_string(n);
            tab = abbreviate(cleanText(entry.tag, "?"), kTabChars - number.size()) + number;
        }
        used.insert(tab);
        entry.tag = cp437::toUtf8(tab);
    }
}

std::string messageText(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        auto point = frontCodePoint(utf8);
        if (point && !isControl(point->value))
            out += utf8.substr(0, point->length);
        else
            out += '?';
        utf8.remove_prefix(point ? point->length : 1);
    }
    return out;
}

} // namespace syslevel
