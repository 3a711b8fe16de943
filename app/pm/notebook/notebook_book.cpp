// The book's pages: order, ids, turning.
#include "notebook_book.h"

#include <algorithm>

namespace notebook {

int Book::indexOf(quint32 id) const {
    if (id == 0)
        return -1;
    auto it = std::find_if(pages.begin(), pages.end(), [id](const Page& p) { return p.id == id; });
    return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

// The pointer goes into the pages vector, so it must not be kept across insert() or remove(),
// which move or reallocate the elements.
Page* Book::find(quint32 id) {
    const int i = indexOf(id);
    return i < 0 ? nullptr : &pages[i];
}

const Page* Book::find(quint32 id) const {
    const int i = indexOf(id);
    return i < 0 ? nullptr : &pages[i];
}

std::vector<quint32> Book::pageIds() const {
    std::vector<quint32> ids;
    for (const Page& page : pages)
        ids.push_back(page.id);
    return ids;
}

std::vector<quint32> Book::tabPageIds() const {
    std::vector<quint32> ids;
    for (const Page& page : pages)
        if (page.major)
            ids.push_back(page.id);
    return ids;
}

std::vector<int> Book::majorIndexes() const {
    std::vector<int> indexes;
    for (int i = 0; i < count(); ++i)
        if (pages[i].major)
            indexes.push_back(i);
    return indexes;
}

bool Book::isMajor(quint32 id) const {
    const Page* page = find(id);
    return page && page->major;
}

// Ids count up and are never handed out twice while in use; 0 means none.
quint32 Book::newId() {
    do {
        // The unsigned counter wraps: after 4294967295 it becomes 0, which is skipped, then 1,
        // which is taken unless a page still has it.
        ++lastId;
    } while (lastId == 0 || indexOf(lastId) >= 0);
    return lastId;
}

quint32 Book::insert(Order order, quint32 relativeTo, bool major, bool minor, bool statusTextOn) {
    int at = 0;
    switch (order) {
    case Order::First:
        at = 0;
        break;
    case Order::Last:
        at = count();
        break;
    case Order::Next:
    case Order::Prev: {
        const int anchor = indexOf(relativeTo);
        if (anchor < 0)
            return 0;
        // With the anchor at index 2, Next inserts at 3, and Prev inserts at 2 and pushes the
        // anchor to 3.
        at = order == Order::Next ? anchor + 1 : anchor;
        break;
    }
    }
    Page page;
    page.id = newId();
    page.major = major;
    page.minor = minor;
    page.statusTextOn = statusTextOn;
    pages.insert(pages.begin() + at, page);
    // This has to follow the insertion, because turnTo refuses an id that is not yet in pages.
    if (top == 0)
        turnTo(page.id);
    return page.id;
}

bool Book::remove(quint32 id) {
    const int i = indexOf(id);
    if (i < 0)
        return false;
    if (id == top) {
        // The new top is chosen before the erase, while i still fits the vector. Of pages 5, 6, 7,
        // removing top 6 gives 7 and removing top 7 gives 6; removing a sole page makes next -1
        // and top 0.
        const int next = i + 1 < count() ? i + 1 : i - 1;
        top = next >= 0 ? pages[next].id : 0;
        cursor = 0;
    }
    if (cursor == id)
        cursor = 0;
    pages.erase(pages.begin() + i);
    return true;
}

bool Book::turnTo(quint32 id) {
    if (indexOf(id) < 0)
        return false;
    if (id == top)
        return true;
    top = id;
    cursor = 0;
    return true;
}

quint32 Book::neighbour(int step) const {
    const int i = indexOf(top);
    if (i < 0)
        return 0;
    const int j = i + step;
    return j >= 0 && j < count() ? pages[j].id : 0;
}

int Book::sectionTab(int pageIndex) const {
    // An index past the end is clamped to the last page; -1, from an unknown id, skips the loop
    // and gives -1.
    for (int i = std::min(pageIndex, count() - 1); i >= 0; --i)
        if (pages[i].major)
            return i;
    return -1;
}

int Book::tabRowOf(quint32 id) const {
    const int section = sectionTab(indexOf(id));
    if (section < 0)
        return -1;
    // Rows count major tabs only: with majors at indexes 0 and 3, the page at index 4 has section
    // 3 and so row 1.
    const std::vector<int> majors = majorIndexes();
    return static_cast<int>(std::find(majors.begin(), majors.end(), section) - majors.begin());
}

quint32 Book::cursorTab() const {
    // A cursor of 0, or one on a page without a major tab, falls through to the tab of the top
    // page's section; the result is 0 when no major tab stands at or before the top page.
    if (isMajor(cursor))
        return cursor;
    const int row = tabRowOf(top);
    return row < 0 ? 0 : pages[majorIndexes()[row]].id;
}

} // namespace notebook
