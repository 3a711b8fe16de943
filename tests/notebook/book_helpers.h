// Small helpers shared by the notebook tests.
#pragma once

#include "notebook_view.h"

#include <QString>

// The tab texts of the book's pages in book order, joined: "ABC".
inline QString tabOrder(const NotebookView& view) {
    QString order;
    for (quint32 id : view.pageIds())
        order += view.tabText(id);
    return order;
}

// Appends count major pages with status lines, tabs "Tab 1", "Tab 2", ...
inline QList<quint32> appendPages(NotebookView& view, int count) {
    QList<quint32> ids;
    for (int i = 1; i <= count; ++i) {
        quint32 id = view.insertPage(NotebookView::Order::Last, 0, true, true);
        view.setTabText(id, QString("Tab %1").arg(i));
        view.setStatusText(id, QString("Status %1").arg(i));
        ids.append(id);
    }
    return ids;
}
