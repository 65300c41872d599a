#pragma once

#include "maintenance/statement_list.h"

#include <QListWidget>

/// The ticked list of a maintenance run: one line per entry, ticked when it
/// ran without error; a failed one carries the store's text after it, one
/// whose change was there already says so.
inline void showStatements(QListWidget* list, const QList<ListedStatement>& statements)
{
    list->clear();
    for (const ListedStatement& s : statements) {
        QString text = s.sql;
        if (!s.error.isEmpty())
            text += QStringLiteral("    ← ") + s.error;
        else if (s.alreadyThere)
            text += QStringLiteral("    （已有）");
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(s.ticked ? Qt::Checked : Qt::Unchecked);
        if (!s.error.isEmpty()) {
            item->setForeground(Qt::red);
            item->setToolTip(s.error);
        } else if (s.alreadyThere) {
            item->setForeground(Qt::gray);
        }
    }
}
