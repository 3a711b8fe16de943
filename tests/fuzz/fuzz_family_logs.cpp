// The lines of pacman.log, dnf.rpm.log and zypper's history, and pacman's
// desc files, on arbitrary bytes: what is parsed lies within the input.
#include "fuzz_support.h"
#include "pacman.h"
#include "rpm_history.h"
#include "syslevel.h"

namespace {

// An empty part passes wherever it points, since a default string_view has a null data pointer
// that lies in no line. Otherwise the addresses themselves are compared, so a view of equal text
// stored elsewhere fails.
bool within(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

void checkPacman(std::string_view line) {
    auto event = syslevel::parsePacmanLogLine(line);
    if (!event)
        return;
    // The list copies the views, not their characters, so each part still points to where the
    // parser took it from.
    for (auto part : {event->date, event->action, event->package, event->from, event->to})
        FUZZ_CHECK(within(part, line), "a pacman log field outside its line");
    FUZZ_CHECK(!event->package.empty() && !event->to.empty(), "an event of no package");
    // Comparing the two truths checks both directions: "upgraded" with no old version fails, and
    // so does any other action that carries one.
    bool change = event->action == "upgraded" || event->action == "downgraded";
    FUZZ_CHECK(change == !event->from.empty(), "a change without its old version");
}

void checkDnf(std::string_view line) {
    auto parsed = syslevel::parseDnfRpmLogLine(line);
    if (!parsed)
        return;
    FUZZ_CHECK(within(parsed->package.name, line) && within(parsed->package.arch, line),
               "a dnf log field outside its line");
    FUZZ_CHECK(!parsed->package.name.empty() && !parsed->package.arch.empty(),
               "a package without a name or architecture");
}

void checkZypp(std::string_view line) {
    auto parsed = syslevel::parseZyppHistoryLine(line);
    if (!parsed)
        return;
    for (auto part : {parsed->date, parsed->action, parsed->name, parsed->evr, parsed->arch})
        FUZZ_CHECK(within(part, line), "a zypper history field outside its line");
    // The action is a view with no terminating NUL of its own, so it is copied into a string
    // before it is printed with %s.
    FUZZ_CHECK(parsed->action == "install" || parsed->action == "remove", "action %s",
               std::string(parsed->action).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The whole input is read once as a desc file; the loop below then gives each of its lines to
    // all three log parsers.
    auto package = syslevel::parsePacmanDesc(text);
    FUZZ_CHECK(package.depends.size() <= syslevel::kMaxDepends, "%zu dependencies",
               package.depends.size());
    FUZZ_CHECK(package.name.size() <= syslevel::kMaxFieldValue, "a name of %zu bytes",
               package.name.size());
    std::string_view rest = text;
    while (!rest.empty()) {
        auto end = rest.find('\n');
        auto line = rest.substr(0, end);
        // The last line may lack a line feed. Then end is npos, and end + 1 would wrap to 0,
        // remove nothing and loop forever, so the rest is dropped whole instead.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        checkPacman(line);
        checkDnf(line);
        checkZypp(line);
    }
    return 0;
}
