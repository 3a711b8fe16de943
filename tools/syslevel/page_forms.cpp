// The short forms that let a version and a level fit their page fields.
#include "syslevel.h"
#include "text.h"

namespace syslevel {
namespace {

bool isWordChar(char c) {
    return isDigit(c) || isLetter(c);
}

// Digit runs, letter runs and single other characters, as [start, end).
struct Token {
    std::size_t start, end;
};

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t end = i + 1;
        if (isDigit(s[i]))
            while (end < s.size() && isDigit(s[end]))
                ++end;
        else if (isLetter(s[i]))
            while (end < s.size() && isLetter(s[end]))
                ++end;
        tokens.push_back({i, end});
        i = end;
    }
    return tokens;
}

std::string_view text(std::string_view s, Token t) {
    return s.substr(t.start, t.end - t.start);
}

const std::string kMark(1, kCutMark);

// The mark and the longest tail of whole tokens that fits, without
// separators at its front; the last characters when no token fits.
std::string tailForm(std::string_view s) {
    constexpr std::size_t room = kCsdChars - 1;
    auto tokens = tokenize(s);
    std::size_t start = s.size();
    for (std::size_t k = tokens.size(); k-- > 0 && s.size() - tokens[k].start <= room;)
        start = tokens[k].start;
    while (start < s.size() && !isWordChar(s[start]))
        ++start;
    if (start >= s.size())
        start = s.size() - room;
    return kMark + std::string(s.substr(start));
}

// Leading whole tokens of s within room characters, without separators
// at their end.
std::size_t headLength(std::string_view s, const std::vector<Token>& tokens, std::size_t limit,
                       std::size_t room) {
    std::size_t length = 0;
    for (std::size_t k = 0; k < limit && tokens[k].end <= room; ++k)
        length = tokens[k].end;
    while (length > 0 && !isWordChar(s[length - 1]))
        --length;
    return length;
}

// The longest front of whole tokens that fits, and the mark.
std::string headForm(std::string_view s) {
    auto tokens = tokenize(s);
    auto length = headLength(s, tokens, tokens.size(), kCsdChars - 1);
    if (length == 0)
        length = kCsdChars - 1;
    return std::string(s.substr(0, length)) + kMark;
}

// The part of s that differs from other, with as much of the front as fits
// before it: "6.1.0-18-amd64" against "6.1.0-17-amd64" gives "6.1»18»".
std::string differingForm(std::string_view s, std::string_view other) {
    auto mine = tokenize(s);
    auto theirs = tokenize(other);
    std::size_t common = std::min(mine.size(), theirs.size());
    std::size_t front = 0;
    while (front < common && text(s, mine[front]) == text(other, theirs[front]))
        ++front;
    std::size_t back = 0;
    while (front + back < common &&
           text(s, mine[mine.size() - 1 - back]) == text(other, theirs[theirs.size() - 1 - back]))
        ++back;
    std::size_t coreStart = front < mine.size() ? mine[front].start : s.size();
    std::size_t coreEnd = back > 0 ? mine[mine.size() - back].start : s.size();
    auto core = s.substr(coreStart, coreEnd - coreStart);
    // Both levels keep the same front, however long their differing parts.
    auto otherStart = front < theirs.size() ? theirs[front].start : other.size();
    auto otherEnd = back > 0 ? theirs[theirs.size() - back].start : other.size();
    auto widestCore = std::max(core.size(), otherEnd - otherStart);
    bool cutBehind = coreEnd < s.size();
    std::string behind = cutBehind ? kMark : "";
    std::size_t room = kCsdChars - 1 - behind.size();
    if (core.empty() || (core.size() > room && !cutBehind))
        return tailForm(s);
    if (core.size() > room)
        return kMark + std::string(core.substr(0, room - 1)) + kMark;
    // The difference lies near the front: the front itself shows it.
    std::size_t reach = 0;
    auto headRoom = widestCore < room ? room - widestCore : 0;
    for (std::size_t k = 0; k < front && mine[k].end <= headRoom; ++k)
        reach = mine[k].end;
    if (reach == coreStart)
        return headForm(s);
    auto head = headLength(s, mine, front, headRoom);
    if (head == 0)
        return kMark + std::string(core) + behind;
    return std::string(s.substr(0, head)) + kMark + std::string(core) + behind;
}

// Last resort: the characters around the first one that differs.
std::string windowForm(std::string_view s, std::string_view other) {
    std::size_t at = 0;
    while (at < s.size() && at < other.size() && s[at] == other[at])
        ++at;
    std::size_t start = at > 2 ? at - 2 : 0;
    if (start + kCsdChars - 2 > s.size())
        start = s.size() > kCsdChars - 2 ? s.size() - (kCsdChars - 2) : 0;
    auto window = s.substr(start, kCsdChars - 2);
    return (start > 0 ? kMark : "") + std::string(window) +
           (start + window.size() < s.size() ? kMark : "");
}

// Levels that differ only in how far a run of one character goes on
// ("FFF…F" against "FFF…FFF"), whose windows look alike: the longer one
// shows, behind where the shorter one ends, that more follows.
std::string continuedForm(std::string_view longer, std::size_t shorterSize) {
    std::size_t room = kCsdChars - 2;
    std::size_t start = shorterSize > room ? shorterSize - room : 0;
    return (start > 0 ? kMark : "") + std::string(longer.substr(start, shorterSize - start)) +
           kMark;
}

// "1:2.0" and "1:2.1" are told apart without their shared epoch.
std::pair<std::string_view, std::string_view> withoutSharedEpoch(std::string_view a,
                                                                 std::string_view b) {
    auto epoch = [](std::string_view v) {
        auto stripped = withoutEpoch(v);
        return v.substr(0, v.size() - stripped.size());
    };
    if (epoch(a) == epoch(b) && !withoutEpoch(a).empty() && !withoutEpoch(b).empty())
        return {withoutEpoch(a), withoutEpoch(b)};
    return {a, b};
}

// A form without its marks.
std::string unmarked(std::string_view form) {
    std::string out;
    for (char c : form)
        if (c != kCutMark)
            out += c;
    return out;
}

// The kinds of a text's runs in turn: digits, letters, each other character
// (the mark among them).
std::string shapeOf(std::string_view s) {
    std::string shape;
    for (auto token : tokenize(s))
        shape += isDigit(s[token.start]) ? '9' : isLetter(s[token.start]) ? 'a' : s[token.start];
    return shape;
}

// Two forms of the same shape that, read as levels, say the opposite of
// the real change: "»12u1" after "»12u2" where 252.31-1~deb12u1 came after
// 252.30-1~deb12u2.
bool readsBackwards(const LevelForms& forms, int realOrder) {
    if (realOrder == 0 || shapeOf(forms.current) != shapeOf(forms.prior))
        return false;
    auto current = unmarked(forms.current), prior = unmarked(forms.prior);
    int shown = sortOrder(Family::Deb, current, prior);
    return shown != 0 && (shown < 0) != (realOrder < 0);
}

} // namespace

std::string abbreviate(std::string_view text, std::size_t max) {
    if (text.size() <= max)
        return std::string(text);
    if (max == 0)
        return {};
    return std::string(text.substr(0, max - 1)) + kMark;
}

std::string_view withoutEpoch(std::string_view version) {
    auto colon = version.find(':');
    if (colon == std::string_view::npos)
        return version;
    for (std::size_t i = 0; i < colon; ++i)
        if (!isDigit(version[i]))
            return version;
    return version.substr(colon + 1);
}

std::string_view upstreamVersion(std::string_view version) {
    version = withoutEpoch(version);
    auto dash = version.rfind('-');
    return dash == std::string_view::npos || dash == 0 ? version : version.substr(0, dash);
}

std::string shortVersion(std::string_view version) {
    version = withoutEpoch(version);
    std::size_t whole = 0;
    for (std::size_t i = 1; i <= kVersionChars && i <= version.size(); ++i) {
        bool ends =
            i == version.size() || version[i] == '.' || version[i] == '+' || version[i] == '-';
        if (ends && isWordChar(version[i - 1]))
            whole = i;
    }
    if (whole > 0)
        return std::string(version.substr(0, whole));
    if (version.empty())
        return "?";
    return abbreviate(version, kVersionChars);
}

LevelForms levelForms(std::string_view current, std::string_view prior, bool focusOnAbi,
                      Family family) {
    auto [mine, theirs] = withoutSharedEpoch(current, prior);
    auto fits = [](std::string_view s) { return s.size() <= kCsdChars; };
    if (prior.empty()) {
        if (fits(mine))
            return {std::string(mine), {}};
        // A kernel release says most in the number behind its first dash.
        auto dash = mine.find('-');
        if (focusOnAbi && dash != std::string_view::npos && dash + 1 < mine.size() &&
            isDigit(mine[dash + 1])) {
            std::string changed(mine);
            changed[dash + 1] = changed[dash + 1] == '0' ? '1' : '0';
            return {differingForm(mine, changed), {}};
        }
        return {tailForm(mine), {}};
    }
    auto form = [&](auto make, std::string_view s, std::string_view other) {
        return fits(s) ? std::string(s) : make(s, other);
    };
    auto tail = [](std::string_view s, std::string_view) { return tailForm(s); };
    // Each form must tell the two apart and read the way the level changed.
    int realOrder = sortOrder(family, current, prior);
    auto good = [&](const LevelForms& f) {
        return f.current != f.prior && !readsBackwards(f, realOrder);
    };
    LevelForms forms{form(tail, mine, theirs), form(tail, theirs, mine)};
    if (good(forms))
        return forms;
    forms = {form(differingForm, mine, theirs), form(differingForm, theirs, mine)};
    if (good(forms))
        return forms;
    forms = {form(windowForm, mine, theirs), form(windowForm, theirs, mine)};
    if (forms.current != forms.prior || mine.size() == theirs.size())
        return forms;
    if (mine.size() > theirs.size())
        forms.current = continuedForm(mine, theirs.size());
    else
        forms.prior = continuedForm(theirs, mine.size());
    return forms;
}

} // namespace syslevel
