// A tab text or status line the notebook cuts to fit shows whole as its
// tooltip; one that fits has none.
#include "book_helpers.h"

#include <gtest/gtest.h>

namespace {

TEST(Tooltips, CutTextsShowWholeOnlyWhereCut) {
    const QString longStatus =
        "libc-bin 2.36-9+deb12u14 (prior 2.36-9+deb12u10), GNU C Library: Binaries";
    const QString longTab = "A tab text far too long to stand whole on its tab";
    const struct {
        const char* name;
        QString tab, status;
        // The two flags are the expected outcome at the fixed size set below, 428 by 352; a change
        // to that size can change which texts are cut.
        bool tabCut, statusCut;
    } cases[] = {
        {"both fit", "Debian 12", "Version 12", false, false},
        {"status cut", "Debian 12", longStatus, false, true},
        {"tab cut", longTab, "Version 12", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestBook view;
        view.resize(428, 352);
        QList<quint32> ids = appendPages(view, 2);
        // Just the first page gets the case's texts. The second keeps what appendPages gave it, so
        // its tab shows that a cut neighbour brings it no tooltip.
        view.setTabText(ids[0], c.tab);
        view.setStatusText(ids[0], c.status);
        view.show();
        EXPECT_EQ(view.view().cutsTabText(ids[0]), c.tabCut);
        EXPECT_EQ(view.view().cutsStatusText(), c.statusCut);
        // The query is at the middle of the status line, and an empty string stands for no tooltip
        // there.
        EXPECT_EQ(view.view().toolTipAt(view.statusRect().center()), c.statusCut ? c.status : "");
        EXPECT_EQ(view.view().toolTipAt(view.tabRect(ids[0]).center()), c.tabCut ? c.tab : "");
        EXPECT_EQ(view.view().toolTipAt(view.tabRect(ids[1]).center()), "") << "Tab 2 fits";
    }
}

} // namespace
