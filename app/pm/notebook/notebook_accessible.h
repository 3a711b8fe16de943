// Accessibility of the notebook: a page tab list whose children are the
// major tabs. Name and description of the list are the top page's tab and
// status line.
#pragma once

#include <QAccessibleWidget>
#include <QHash>

class NotebookView;

class NotebookAccessible : public QAccessibleWidget {
  public:
    explicit NotebookAccessible(QWidget* widget);
    ~NotebookAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    static QAccessibleInterface* factory(const QString& key, QObject* object);

  private:
    NotebookView* view() const;

    mutable QHash<quint32, QAccessible::Id> tabs_; // by page id
};
