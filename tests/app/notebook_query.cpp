/*
 * Reads a notebook's pages, texts and tab size back by sending it query messages, and a dialog
 * field's text by its item id. The ids that pageIds and topPage return are what the per-page
 * queries take.
 */
#include "notebook_query.h"

namespace {

std::string bookText(HWND book, ULONG msg, ULONG page) {
    // The zeroed buffer makes a query that writes nothing read back as an empty string.
    char buffer[256] = {};
    BOOKTEXT text{buffer, sizeof buffer};
    WinSendMsg(book, msg, MPFROMLONG(page), MPFROMP(&text));
    return buffer;
}

ULONG queryPage(HWND book, ULONG page, USHORT order) {
    return LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(page), MPFROM2SHORT(order, 0)));
}

} // namespace

std::vector<ULONG> pageIds(HWND book) {
    std::vector<ULONG> pages;
    // Page id 0 ends the walk, and the cap of 100 ends it even if the order should loop.
    for (ULONG page = queryPage(book, 0, BKA_FIRST); page != 0 && pages.size() < 100;
         page = queryPage(book, page, BKA_NEXT))
        pages.push_back(page);
    return pages;
}

ULONG topPage(HWND book) {
    return queryPage(book, 0, BKA_TOP);
}

std::string queryTabText(HWND book, ULONG page) {
    return bookText(book, BKM_QUERYTABTEXT, page);
}

std::string queryStatusText(HWND book, ULONG page) {
    return bookText(book, BKM_QUERYSTATUSLINETEXT, page);
}

HWND pageWindow(HWND book, ULONG page) {
    return HWNDFROMMP(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(page), nullptr));
}

std::string itemText(HWND dlg, ULONG id) {
    char buffer[256] = {};
    WinQueryDlgItemText(dlg, id, sizeof buffer, buffer);
    return buffer;
}

std::pair<USHORT, USHORT> tabSize(HWND book) {
    MRESULT size = WinSendMsg(book, BKM_QUERYDIMENSIONS, nullptr, MPFROMSHORT(BKA_MAJORTAB));
    return {SHORT1FROMMR(size), SHORT2FROMMR(size)};
}
