/*
 * Keeps the rows of a table model, each either stored texts or a record id whose cells are read
 * from a ReportRowSource. A row lives in a slot whose number stays put while the row moves: m_rows
 * maps list rows to slots, m_slots maps back, and texts, keys, extras and both indexes refer to
 * slots. Changes mark slots dirty; sortNow then moves just those rows or falls back to fullSort.
 * Under a filter the views and m_selection count shown rows only, so shownRow and listRow
 * translate between them and list rows.
 */
#include "foundation/report_list/report_list.h"

#include "foundation/report_list/sort_rules.h"

#include <QTimer>
#include <algorithm>
#include <numeric>

namespace torvane {

namespace {
// Above this many separate runs, removeRowsIf drops the rows in one layout change rather
// than one removal per run (each of which shifts every row below it).
constexpr int MaxRemovalRuns = 16;
// Distinct texts whose keys one sort pass remembers.
constexpr int SharedKeys = 256;
}  // namespace

// Makes the sort keys of one pass. Rows with the same text share one key, so a column of a
// few distinct texts (states, networks) makes a few keys rather than one per row, and the
// rows hold one copy of each.
class ReportList::KeyMaker {
public:
    // Holds the order by reference, so it must outlive the maker. Each sort pass makes its own,
    // which keeps keys of an earlier column or order from being reused.
    explicit KeyMaker(const CellOrder& order) : m_order(order), m_collator(LocaleCollator()) {}
    CellKey operator()(const QString& text) {
        if (auto it = m_made.constFind(text); it != m_made.constEnd()) return *it;
        CellKey key = m_order.key(text, m_collator);
        // Once 256 texts are remembered, a new one still gets its key but is not stored, so a
        // column of distinct texts does not build up a second full set of keys.
        if (m_made.size() < SharedKeys) m_made.insert(text, key);
        return key;
    }

private:
    const CellOrder& m_order;
    const QCollator& m_collator;
    QHash<QString, CellKey> m_made;
};

ReportList::ReportList(const QString& name, const QList<Column>& columns, QObject* parent)
    : QAbstractTableModel(parent),
      m_columns(columns),
      m_orders(columns.size()),
      m_flags(columns.size(), false),
      m_selection(this) {
    setObjectName(name);
}

void ReportList::setColumnWidth(int column, int width) {
    if (column < 0 || column >= m_columns.size()) return;
    m_columns[column].width = width;
}

void ReportList::setColumnOrder(int column, CellOrder order) {
    if (column < 0 || column >= int(m_orders.size())) return;
    m_orders[column] = std::move(order);
    // The kept keys came from the old order, so the next sort must remake them all and cannot rely
    // on the present row order. Nothing is sorted here.
    if (column == m_sortColumn) {
        m_inOrder = false;
        markAllDirty();
    }
}

// Wraps a plain text comparison as a CellOrder: the key is the whole text, without collation, and
// compare hands both texts on. An empty comparator takes the column's order away, so it is no
// longer sortable.
void ReportList::setColumnComparator(int column, Comparator compare) {
    if (!compare) return setColumnOrder(column, {});
    CellOrder order;
    order.key = [](const QString& text, const QCollator&) {
        CellKey k;
        k.text = text;
        return k;
    };
    order.compare = [compare = std::move(compare)](const CellKey& a, const CellKey& b) {
        return compare(a.text, b.text);
    };
    setColumnOrder(column, std::move(order));
}

bool ReportList::isSortable(int column) const {
    return column >= 0 && column < int(m_orders.size()) && bool(m_orders[column]);
}

// ---- rows --------------------------------------------------------------------------

int ReportList::newSlot() {
    int slot;
    // Freed slots are used again before m_slots grows. m_keys grows along only while a sort column
    // is set; sortBy sizes it when a sort is chosen.
    if (m_freeSlots.empty()) {
        slot = int(m_slots.size());
        m_slots.emplace_back();
        if (m_sortColumn >= 0) m_keys.resize(m_slots.size());
    } else {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    }
    return slot;
}

// Stores exactly one text per column: missing ones become empty and surplus ones are dropped, so
// with three columns {"a"} is kept as "a", "", "". setText and setRowTexts rely on this when they
// index the cells directly.
int ReportList::newTextSlot(const QStringList& texts) {
    const int slot = newSlot();
    m_slots[slot] = Slot{};
    if (size_t(slot) >= m_texts.size()) m_texts.resize(slot + 1);
    QStringList& cells = m_texts[slot];
    cells.reserve(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c) cells << texts.value(c);
    indexAdd(cells.value(0), slot);
    return slot;
}

// Returns -1 without taking a slot when the id is already listed. The id is registered at once, so
// a repeat within one batch is caught too: {7, 7} gives one slot.
int ReportList::newRecordSlot(qint64 id) {
    if (m_byId.contains(id)) return -1;
    const int slot = newSlot();
    m_slots[slot] = Slot{id, -1, Record};
    m_byId.insert(id, slot);
    return slot;
}

// Puts freshly made slots at `row` onwards. Until then their rows are -1, so lookups made
// while views prepare for the insertion do not see them.
int ReportList::placeSlots(int row, const std::vector<int>& fresh) {
    row = std::clamp(row, 0, count());
    if (fresh.empty()) return row;
    if (isFiltered()) {
        // Rows the filter hides come and go without the views noticing.
        bool anyShown = false;
        for (int slot : fresh) {
            if (matches(slot)) anyShown = true;
            else m_slots[slot].flags |= Hidden;
        }
        const auto place = [&] {
            m_rows.insert(m_rows.begin() + row, fresh.begin(), fresh.end());
            renumberFrom(row);
            for (int slot : fresh) markDirty(slot);
        };
        // m_shown holds slots, not rows, so hidden newcomers leave it valid. A single shown
        // newcomer is enough to need a rebuild and new view indexes.
        if (anyShown) changeLayout(place);
        else place();
        return row;
    }
    // The views must hear of the insertion before m_rows changes. The last row is inclusive: three
    // rows at 4 are announced as 4..6.
    beginInsertRows({}, row, row + int(fresh.size()) - 1);
    m_rows.insert(m_rows.begin() + row, fresh.begin(), fresh.end());
    renumberFrom(row);
    // The sort in force is not applied here. The rows stand where they were put until the next
    // sort, which finds them by these marks.
    for (int slot : fresh) markDirty(slot);
    endInsertRows();
    return row;
}

const ReportList::Slot* ReportList::slotAt(int row) const {
    return row >= 0 && row < count() ? &m_slots[m_rows[row]] : nullptr;
}

void ReportList::indexAdd(const QString& caption, int slot) { m_byCaption[caption].append(slot); }

void ReportList::indexRemove(const QString& caption, int slot) {
    auto it = m_byCaption.find(caption);
    if (it == m_byCaption.end()) return;
    auto& carriers = *it;
    for (qsizetype i = 0; i < carriers.size(); ++i) {
        if (carriers[i] == slot) {
            carriers.remove(i);
            break;
        }
    }
    if (carriers.isEmpty()) m_byCaption.erase(it);
}

// Restores the rule that m_slots[m_rows[i]].row == i after rows came or went; the rows above `row`
// must already be right.
void ReportList::renumberFrom(int row) {
    for (int i = std::max(row, 0); i < count(); ++i) m_slots[m_rows[i]].row = i;
}

// Forgets rows first..last (still in m_rows) in the indexes and frees their slots.
void ReportList::releaseRows(int first, int last, bool dropDirty) {
    bool anyDirty = false;
    for (int i = first; i <= last; ++i) {
        const int slot = m_rows[i];
        Slot& s = m_slots[slot];
        if (s.flags & Record) {
            m_byId.remove(s.id);
        } else {
            indexRemove(m_texts[slot].value(0), slot);
            m_texts[slot] = QStringList();
        }
        // Extras and keys are stored by slot number, so they must go before the slot is handed out
        // again, or a new row would inherit them.
        if (!m_extras.isEmpty()) m_extras.remove(slot);
        if (size_t(slot) < m_keys.size()) m_keys[slot] = CellKey();
        anyDirty |= (s.flags & Dirty) != 0;
        // The reset gives the slot a negative row, by which flushChanges, changeLayout and the
        // sweep of m_dirty know that its row is gone.
        s = Slot{};
        m_freeSlots.push_back(slot);
    }
    // compactRows calls this once per dropped row and passes false, because it sweeps m_dirty
    // itself, once at the end.
    if (anyDirty && dropDirty) {
        m_dirty.erase(std::remove_if(m_dirty.begin(), m_dirty.end(), [this](int slot) { return m_slots[slot].row < 0; }),
                      m_dirty.end());
    }
}

int ReportList::addRow(const QString& caption, const QStringList& cells) {
    return insertRowTexts(count(), {QStringList{caption} + cells});
}

int ReportList::insertRow(int row, const QString& caption, const QStringList& cells) {
    return insertRowTexts(row, {QStringList{caption} + cells});
}

int ReportList::appendRowTexts(const QList<QStringList>& rows) { return insertRowTexts(count(), rows); }

int ReportList::insertRowTexts(int row, const QList<QStringList>& rows) {
    std::vector<int> fresh;
    fresh.reserve(rows.size());
    for (const QStringList& texts : rows) fresh.push_back(newTextSlot(texts));
    return placeSlots(row, fresh);
}

void ReportList::setRowSource(const ReportRowSource* source) {
    // Only a different pointer counts; new contents in the same source are reported through
    // recordChanged.
    if (source == m_source) return;
    m_source = source;
    if (m_rows.empty()) return;
    markAllDirty();
    if (isFiltered()) {
        changeLayout([this] {
            for (int slot : m_rows) {
                if (matches(slot)) m_slots[slot].flags &= ~Hidden;
                else m_slots[slot].flags |= Hidden;
            }
        });
        emit filtered();
    }
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int ReportList::addRecordRow(qint64 id) { return insertRecordRow(count(), id); }

int ReportList::insertRecordRow(int row, qint64 id) {
    const int slot = newRecordSlot(id);
    // An id already in the list keeps its row: `row` is ignored and the present place is returned.
    if (slot < 0) return findRecord(id);
    return placeSlots(row, {slot});
}

int ReportList::addRecordRows(const QList<qint64>& ids) { return insertRecordRows(count(), ids); }

// Ids already listed are left out, so fewer rows than ids may go in. The result is the clamped
// place even when none did.
int ReportList::insertRecordRows(int row, const QList<qint64>& ids) {
    std::vector<int> fresh;
    fresh.reserve(ids.size());
    for (qint64 id : ids) {
        const int slot = newRecordSlot(id);
        if (slot >= 0) fresh.push_back(slot);
    }
    return placeSlots(row, fresh);
}

int ReportList::findRecord(qint64 id) const {
    const int slot = m_byId.value(id);
    return slot < 0 ? -1 : m_slots[slot].row;
}

bool ReportList::isRecordRow(int row) const {
    const Slot* s = slotAt(row);
    return s && (s->flags & Record);
}

qint64 ReportList::recordId(int row) const { return isRecordRow(row) ? slotAt(row)->id : -1; }

void ReportList::removeRecord(qint64 id) { removeRowRange(findRecord(id), 1); }

void ReportList::recordChanged(qint64 id) {
    const int row = findRecord(id);
    if (row < 0) return;
    markDirty(m_rows[row]);
    noteChanged(m_rows[row], 0, columnCount() - 1);
    refilter(m_rows[row]);
}

void ReportList::recordChanged(qint64 id, int column) {
    const int row = findRecord(id);
    if (row < 0 || column < 0 || column >= columnCount()) return;
    // Other columns do not enter into the sort key, so their changes cost no new key and no move.
    if (column == m_sortColumn) markDirty(m_rows[row]);
    noteChanged(m_rows[row], column, column);
    refilter(m_rows[row]);
}

void ReportList::noteChanged(int slot, int first, int last) {
    // The first change starts a zero timer and later ones join it, so a burst of updates reaches
    // the views once, when the event loop runs. The columns become one span: changes in 2 and 5
    // are reported as 2..5 for all the rows noted.
    if (m_changed.empty()) {
        m_changedFirst = first;
        m_changedLast = last;
        QTimer::singleShot(0, this, [this] { flushChanges(); });
    } else {
        m_changedFirst = std::min(m_changedFirst, first);
        m_changedLast = std::max(m_changedLast, last);
    }
    Slot& s = m_slots[slot];
    if (s.flags & Changed) return;
    s.flags |= Changed;
    m_changed.push_back(slot);
}

// One dataChanged per run of neighbouring shown rows. Rows are looked up by slot now, so
// rows that moved since are found in their new places; rows that went are skipped.
void ReportList::flushChanges() {
    if (m_changed.empty()) return;
    std::vector<int> shown;
    shown.reserve(m_changed.size());
    for (int slot : m_changed) {
        Slot& s = m_slots[slot];
        s.flags &= ~Changed;
        if (const int r = shownRow(s.row); r >= 0) shown.push_back(r);
    }
    m_changed.clear();
    std::sort(shown.begin(), shown.end());
    // A slot freed and used again before the timer fires can be noted twice, since its reset
    // cleared the Changed flag.
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    // Shown rows {3, 4, 7} give two signals, one for 3..4 and one for 7.
    for (size_t i = 0; i < shown.size();) {
        size_t j = i + 1;
        while (j < shown.size() && shown[j] == shown[j - 1] + 1) ++j;
        emit dataChanged(index(shown[i], m_changedFirst), index(shown[j - 1], m_changedLast));
        i = j;
    }
}

void ReportList::removeRow(int row) { removeRowRange(row, 1); }

void ReportList::removeRowRange(int first, int n) {
    // A row that was not found (-1) must never take row 0 with it.
    if (first < 0 || n <= 0) return;
    // Cuts the range to the list: of 10 rows, 5 from row 8 on means 8..9. A start past the end
    // gives last < first and removes nothing.
    const int last = std::min(first + n, count()) - 1;
    if (last < first) return;
    if (isFiltered()) {
        bool anyShown = false;
        // Asks what the views have now (`shown`) rather than the Hidden flag, which refilter may
        // have changed ahead of the queued filterNow.
        for (int r = first; r <= last && !anyShown; ++r) anyShown = m_slots[m_rows[r]].shown >= 0;
        const auto drop = [&] {
            releaseRows(first, last, true);
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
            renumberFrom(first);
        };
        if (anyShown) changeLayout(drop);
        else drop();
        return;
    }
    beginRemoveRows({}, first, last);
    // releaseRows finds the slots through m_rows, so it must run before the erase.
    releaseRows(first, last, true);
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
    renumberFrom(first);
    endRemoveRows();
}

// Asks `drop` about all rows before removing one, so it sees unshifted row numbers. The removal is
// then a clear when all go, one layout change under a filter, range removals for up to 16 runs, or
// else one compaction.
int ReportList::removeRowsIf(const std::function<bool(int row)>& drop) {
    const int n = count();
    std::vector<char> gone(n, 0);
    int removed = 0, runs = 0;
    for (int i = 0; i < n; ++i) {
        if (drop(i)) {
            gone[i] = 1;
            ++removed;
            if (i == 0 || !gone[i - 1]) ++runs;
        }
    }
    if (!removed) return 0;
    if (removed == n) {
        clear();
        return removed;
    }
    if (isFiltered()) {
        changeLayout([&] { compactRows(gone); });
        return removed;
    }
    if (runs <= MaxRemovalRuns) {
        // Bottom up, so the row numbers of the runs above stay valid.
        for (int end = n - 1; end >= 0;) {
            if (!gone[end]) {
                --end;
                continue;
            }
            int begin = end;
            while (begin > 0 && gone[begin - 1]) --begin;
            removeRowRange(begin, end - begin + 1);
            end = begin - 1;
        }
        return removed;
    }
    // Many scattered rows: compact in one pass; references to dropped rows become invalid.
    emit layoutAboutToBeChanged();
    const std::vector<int> newRow = compactRows(gone);
    // These indexes still carry the old row numbers, as changePersistentIndexList has not run yet;
    // newRow translates them.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) {
        const int r = i.row() < n ? newRow[i.row()] : -1;
        after << (r < 0 ? QModelIndex() : index(r, i.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
    return removed;
}

// Drops the rows marked in `gone`; returns each old row's new row (-1 for a dropped one).
std::vector<int> ReportList::compactRows(const std::vector<char>& gone) {
    // With rows A B C D and B gone, newRow becomes {0, -1, 1, 2}.
    const int n = count();
    std::vector<int> newRow(n, -1);
    std::vector<int> kept;
    kept.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (gone[i]) {
            releaseRows(i, i, false);
        } else {
            newRow[i] = int(kept.size());
            kept.push_back(m_rows[i]);
        }
    }
    m_rows = std::move(kept);
    m_dirty.erase(std::remove_if(m_dirty.begin(), m_dirty.end(), [this](int slot) { return m_slots[slot].row < 0; }),
                  m_dirty.end());
    renumberFrom(0);
    return newRow;
}

void ReportList::clear() {
    m_sortPending = false;
    m_filterPending = false;
    // The noted slots are about to go, and flushChanges would look them up in an emptied m_slots.
    // Its timer still fires but finds nothing to do.
    m_changed.clear();
    if (m_rows.empty()) return;
    beginResetModel();
    m_shown.clear();
    m_rows.clear();
    m_slots.clear();
    m_freeSlots.clear();
    m_texts.clear();
    m_keys.clear();
    m_extras.clear();
    m_byId.clear();
    m_byCaption.clear();
    m_dirty.clear();
    // An empty list counts as sorted when a sort column is set; rows added next are marked dirty
    // as they come.
    m_inOrder = m_sortColumn >= 0;
    endResetModel();
}

int ReportList::findRow(const QString& caption) const {
    auto it = m_byCaption.constFind(caption);
    if (it == m_byCaption.constEnd()) return -1;
    // Carriers are not kept in row order, so all of them are looked at for the topmost. Slots not
    // yet placed (-1) are passed over.
    int best = -1;
    for (int slot : *it) {
        const int r = m_slots[slot].row;
        if (r >= 0 && (best < 0 || r < best)) best = r;
    }
    return best;
}

int ReportList::findLastRow(const QString& caption) const {
    auto it = m_byCaption.constFind(caption);
    if (it == m_byCaption.constEnd()) return -1;
    int best = -1;
    for (int slot : *it) best = std::max(best, m_slots[slot].row);
    return best;
}

QString ReportList::text(int row, int column) const {
    const Slot* s = slotAt(row);
    if (!s) return {};
    if (!(s->flags & Record)) return m_texts[m_rows[row]].value(column);
    if (!m_source || column < 0 || column >= m_columns.size()) return {};
    return m_source->cellText(s->id, column);
}

QStringList ReportList::rowTexts(int row) const {
    const Slot* s = slotAt(row);
    if (!s) return {};
    if (!(s->flags & Record)) return m_texts[m_rows[row]];
    QStringList texts;
    texts.reserve(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c) texts << text(row, c);
    return texts;
}

void ReportList::setText(int row, int column, const QString& text) {
    if (row < 0 || row >= count() || column < 0 || column >= m_columns.size() || isRecordRow(row)) return;
    const int slot = m_rows[row];
    QString& cell = m_texts[slot][column];
    // An unchanged text ends here, so it costs no new key, no signal and no filter check.
    if (cell == text) return;
    if (column == 0) {
        // `cell` still holds the old caption, so the index has to be changed before the new text
        // is written.
        indexRemove(cell, slot);
        indexAdd(text, slot);
    }
    cell = text;
    if (column == m_sortColumn) markDirty(slot);
    emitRowChanged(row, column, column, {Qt::DisplayRole});
    refilter(slot);
}

void ReportList::setRowTexts(int row, const QStringList& texts) {
    if (row < 0 || row >= count() || isRecordRow(row)) return;
    const int slot = m_rows[row];
    QStringList& cells = m_texts[slot];
    for (int c = 0; c < m_columns.size(); ++c) {
        const QString t = texts.value(c);
        if (cells[c] == t) continue;
        if (c == 0) {
            indexRemove(cells[0], slot);
            indexAdd(t, slot);
        }
        if (c == m_sortColumn) markDirty(slot);
        cells[c] = t;
    }
    emitRowChanged(row, 0, columnCount() - 1, {Qt::DisplayRole});
    refilter(slot);
}

const QVariant* ReportList::Extras::find(quint32 key) const {
    for (const auto& [k, v] : items)
        if (k == key) return &v;
    return nullptr;
}

void ReportList::Extras::set(quint32 key, const QVariant& value) {
    for (auto& [k, v] : items) {
        if (k == key) {
            v = value;
            return;
        }
    }
    items.append({key, value});
}

QVariant ReportList::rowData(int row, int role) const {
    const Slot* s = slotAt(row);
    if (!s) return {};
    // A value set on the row wins over the source's, which is asked with column -1 for the row as
    // a whole.
    if (auto it = m_extras.constFind(m_rows[row]); it != m_extras.constEnd()) {
        if (const QVariant* v = it->find(extrasKey(Extras::RowKeyColumn, role))) return *v;
    }
    if ((s->flags & Record) && m_source) return m_source->cellData(s->id, -1, role);
    return {};
}

void ReportList::setRowData(int row, int role, const QVariant& value) {
    if (row < 0 || row >= count()) return;
    // Stored by slot, so the value stays with the row through sorts and goes with it in
    // releaseRows.
    m_extras[m_rows[row]].set(extrasKey(Extras::RowKeyColumn, role), value);
    emitRowChanged(row, 0, columnCount() - 1, {role});
}

QVariant ReportList::cellData(int row, int column, int role) const {
    const Slot* s = slotAt(row);
    if (!s) return {};
    if (auto it = m_extras.constFind(m_rows[row]); it != m_extras.constEnd()) {
        // A stored value that is itself invalid is still returned, so it masks the source's cell
        // value; data() then goes on to the row's value.
        if (const QVariant* v = column >= 0 ? it->find(extrasKey(column, role)) : nullptr) return *v;
    }
    if ((s->flags & Record) && m_source) return m_source->cellData(s->id, column, role);
    return {};
}

void ReportList::setCellData(int row, int column, int role, const QVariant& value) {
    if (row < 0 || row >= count() || column < 0 || column >= columnCount()) return;
    m_extras[m_rows[row]].set(extrasKey(column, role), value);
    emitRowChanged(row, column, column, {role});
}

// ---- selection -----------------------------------------------------------------------

QList<int> ReportList::selectedRows() const {
    QList<int> rows;
    for (const QItemSelectionRange& range : m_selection.selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            if (const int row = listRow(r); row >= 0) rows << row;
    // Ranges can cover the same row in different columns and come in no set order, so the rows are
    // sorted before duplicates are dropped.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool ReportList::isSelected(int row) const {
    const int shown = shownRow(row);
    return shown >= 0 && m_selection.isRowSelected(shown, {});
}

int ReportList::currentRow() const {
    const QModelIndex i = m_selection.currentIndex();
    return i.isValid() ? listRow(i.row()) : -1;
}

void ReportList::setCurrentRow(int row) { m_selection.setCurrentIndex(modelIndex(row, 0), QItemSelectionModel::NoUpdate); }

void ReportList::selectRow(int row, bool selected) {
    const QModelIndex i = modelIndex(row, 0);
    if (!i.isValid()) return;
    m_selection.select(i, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                              | QItemSelectionModel::Rows);
}

void ReportList::clearSelection() { m_selection.clearSelection(); }

// ---- sorting ---------------------------------------------------------------------------

bool ReportList::directionFlag(int column) const {
    return column >= 0 && column < int(m_flags.size()) && m_flags[column];
}

void ReportList::headerClicked(int column) {
    if (!isSortable(column)) return;
    // The flag holds the direction of the column's next click: false sorts ascending and becomes
    // true, so the second click sorts descending. Each column keeps its flag while others are
    // clicked. In the other style a new column begins ascending, and a click on the current one
    // turns it round.
    if (m_style == SortStyle::FlagPerColumn) {
        const bool descending = m_flags[column];
        m_flags[column] = !descending;
        sortBy(column, descending);
    } else {
        const bool descending = (column == m_sortColumn) ? !m_sortDescending : false;
        sortBy(column, descending);
    }
}

void ReportList::sortBy(int column, bool descending) {
    if (!isSortable(column)) return;
    m_sortColumn = column;
    m_sortDescending = descending;
    // This sort does the work of a queued one; the waiting timer finds the flag cleared and
    // leaves.
    m_sortPending = false;
    m_keys.resize(m_slots.size());
    // Every key is remade, as the kept ones may belong to another column. `sorted` follows even if
    // no row moved, unlike in sortNow.
    fullSort(true);
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    emit sorted();
}

void ReportList::requestSort() {
    if (m_sortColumn < 0 || m_sortPending) return;
    m_sortPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_sortPending) sortNow();
    });
}

void ReportList::markDirty(int slot) {
    Slot& s = m_slots[slot];
    // Without a sort column there are no keys to refresh, and sortBy remakes them all later. The
    // flag keeps a slot in m_dirty only once, which sortNow needs: a row twice in `moved` would
    // upset its counts.
    if ((s.flags & Dirty) || m_sortColumn < 0) return;
    s.flags |= Dirty;
    m_dirty.push_back(slot);
}

void ReportList::markAllDirty() {
    for (int slot : m_rows) markDirty(slot);
}

// The sort key is all a row keeps of its sort column: the text is read (for a record row,
// formatted) only to make it.
void ReportList::refreshKey(int slot, KeyMaker& keys) {
    m_keys[slot] = keys(text(m_slots[slot].row, m_sortColumn));
}

// Compares list rows, not slots, by their stored keys, so dirty rows need refreshKey first.
// Descending only turns the sign, so equal rows keep their order in both directions.
int ReportList::compareRows(int a, int b) const {
    const int c = m_orders[m_sortColumn].compare(m_keys[m_rows[a]], m_keys[m_rows[b]]);
    return m_sortDescending ? -c : c;
}

void ReportList::sortNow() {
    m_sortPending = false;
    if (!isSortable(m_sortColumn)) return;
    const int n = count();
    // Rows are moved singly while at most one in eight changed: of 1000 rows, 125 dirty ones are
    // placed that way and 126 lead to a full sort. A false m_inOrder also forces the full sort,
    // since the search below needs the unchanged rows to be sorted.
    if (!m_inOrder || m_dirty.size() * 8 > size_t(n)) {
        if (fullSort(false)) emit sorted();
        return;
    }
    if (m_dirty.empty()) return;

    KeyMaker keys(m_orders[m_sortColumn]);
    std::vector<int> moved;  // rows whose key changed, ascending
    moved.reserve(m_dirty.size());
    // All keys are refreshed before the first comparison, because changed rows may be neighbours
    // and are compared with each other.
    for (int slot : m_dirty) {
        refreshKey(slot, keys);
        m_slots[slot].flags &= ~Dirty;
        moved.push_back(m_slots[slot].row);
    }
    m_dirty.clear();
    std::sort(moved.begin(), moved.end());
    ++m_sortRuns;

    // The other rows are in order; if the changed ones still fit between their
    // neighbours, nothing moves (the common case for a rate or byte count update).
    bool inPlace = true;
    for (int r : moved) {
        if ((r > 0 && compareRows(r - 1, r) > 0) || (r + 1 < n && compareRows(r, r + 1) > 0)) {
            inPlace = false;
            break;
        }
    }
    if (inPlace) return;

    // Take the changed rows out and put each back where a stable sort would: among equal
    // rows, by its place before the sort. Only the stretch between a row's old and new
    // place moves.
    auto before = [this](int a, int b) {
        const int c = compareRows(a, b);
        return c != 0 ? c < 0 : a < b;
    };
    const int k = int(moved.size());
    // The j-th row that did not change. Few changed rows: skip over them on the fly;
    // many: list the others once.
    std::vector<int> rest;
    if (k > 64) {
        rest.reserve(n - k);
        for (int r = 0, i = 0; r < n; ++r) {
            if (i < k && moved[i] == r) ++i;
            else rest.push_back(r);
        }
    }
    // With moved {2, 5}, rest row 2 is list row 3: the 2 is stepped over and the 5 lies beyond.
    // This works only because `moved` is ascending.
    const auto restRow = [&](int j) {
        if (!rest.empty()) return rest[j];
        int row = j;
        for (int m : moved) {
            if (m > row) break;
            ++row;
        }
        return row;
    };
    std::vector<int> byKey = moved;
    std::stable_sort(byKey.begin(), byKey.end(), before);
    std::vector<int> target(k);  // final place of byKey[i]
    int from = 0;
    for (int i = 0; i < k; ++i) {
        // byKey is in sorted order, so no row belongs above the place found for the one before it,
        // and the search can start from there.
        int lo = from, hi = n - k;  // first rest row not before byKey[i]
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (before(restRow(mid), byKey[i])) lo = mid + 1;
            else hi = mid;
        }
        from = lo;
        // Above this row stand lo unchanged rows and the i changed ones placed before it.
        target[i] = lo + i;
    }
    // Rows outside first..last keep their places. Example: keys 1 2 3 4 5, and row 0 changes to
    // 4.5. Then lo and the target are 3, the stretch is 0..3, and `order` goes from {-1, -1, -1,
    // 0} to {1, 2, 3, 0}.
    const int first = std::min(moved.front(), target.front());
    const int last = std::max(moved.back(), target.back());
    std::vector<int> order(last - first + 1, -1);
    for (int i = 0; i < k; ++i) order[target[i] - first] = byKey[i];
    for (int r = first, i = 0, slot = 0; r <= last; ++r) {
        while (i < k && moved[i] < r) ++i;
        if (i < k && moved[i] == r) continue;
        while (order[slot] >= 0) ++slot;
        order[slot] = r;
    }
    if (applyOrder(first, order)) emit sorted();
}

bool ReportList::fullSort(bool allKeys) {
    KeyMaker keys(m_orders[m_sortColumn]);
    for (int slot : m_rows) {
        Slot& s = m_slots[slot];
        // Without allKeys the clean rows keep their keys, which still fit the column and its
        // order; only the dirty ones are read again.
        if (allKeys || (s.flags & Dirty)) refreshKey(slot, keys);
        s.flags &= ~Dirty;
    }
    m_dirty.clear();
    m_inOrder = true;
    ++m_sortRuns;
    if (m_rows.size() < 2) return false;
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    // A merge sort: the built-in comparison is not a strict order on mixed texts
    // ("2" < "10" as numbers, "10" < "1a" < "2" as text), and a merge sort still ends
    // with every row in place, where a quicksort may run off the range.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return compareRows(a, b) < 0; });
    // Trims the rows already in place at both ends: {0, 2, 1, 3} leaves first = 1 and the stretch
    // {2, 1}. The stretch holds just its own rows in another order, as applyOrder needs.
    int first = 0, last = int(order.size()) - 1;
    while (first <= last && order[first] == first) ++first;
    while (last >= first && order[last] == last) --last;
    if (first > last) return false;
    return applyOrder(first, std::vector<int>(order.begin() + first, order.begin() + last + 1));
}

// Puts row order[i] at place first + i (all of them rows from first on); keeps the
// selection, the current row and the views' references.
bool ReportList::applyOrder(int first, const std::vector<int>& order) {
    const int size = int(order.size());
    bool identity = true;
    for (int i = 0; i < size && identity; ++i) identity = order[i] == first + i;
    if (identity) return false;

    const auto reorder = [&] {
        // Collected first, since writing straight into m_rows would overwrite slots still to be
        // read.
        std::vector<int> stretch;
        stretch.reserve(size);
        for (int i : order) stretch.push_back(m_rows[i]);
        for (int i = 0; i < size; ++i) {
            m_rows[first + i] = stretch[i];
            m_slots[stretch[i]].row = first + i;
        }
    };
    if (isFiltered()) {
        changeLayout(reorder, QAbstractItemModel::VerticalSortHint);
        return true;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRow(size);
    // Turns the order round, from old row to new place: first = 1 with {3, 1, 2} sends row 3 to 1,
    // row 1 to 2 and row 2 to 3.
    for (int i = 0; i < size; ++i) newRow[order[i] - first] = first + i;
    reorder();
    // Read after layoutAboutToBeChanged, during which the views and the selection may make
    // persistent indexes of their own.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList from, to;
    for (const QModelIndex& i : before) {
        if (i.row() < first || i.row() >= first + size) continue;
        from << i;
        to << index(newRow[i.row() - first], i.column());
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

// ---- model -----------------------------------------------------------------------------

int ReportList::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return isFiltered() ? int(m_shown.size()) : count();
}
int ReportList::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant ReportList::data(const QModelIndex& index, int role) const {
    const int row = index.isValid() ? listRow(index.row()) : -1;
    if (row < 0) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return text(row, index.column());
    // The cell's value comes before the row's. A row's background is looked up under
    // RowColourRole.
    if (QVariant v = cellData(row, index.column(), role); v.isValid()) return v;
    return rowData(row, role == Qt::BackgroundRole ? int(RowColourRole) : role);
}

QVariant ReportList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) return {};
    if (role == Qt::DisplayRole) return m_columns[section].caption;
    return {};
}

// Leaves the per-column click flags as they were, so the next headerClicked goes by the last click
// and not by this sort.
void ReportList::sort(int column, Qt::SortOrder order) { sortBy(column, order == Qt::DescendingOrder); }

// ---- quick filter ------------------------------------------------------------------------

int ReportList::shownRow(int row) const {
    if (row < 0 || row >= count()) return -1;
    // `shown` is kept up only under a filter; without one, both ways of counting agree.
    return isFiltered() ? m_slots[m_rows[row]].shown : row;
}

int ReportList::listRow(int shown) const {
    if (!isFiltered()) return shown >= 0 && shown < count() ? shown : -1;
    return shown >= 0 && shown < int(m_shown.size()) ? m_slots[m_shown[shown]].row : -1;
}

bool ReportList::isShown(int row) const { return shownRow(row) >= 0; }

QModelIndex ReportList::modelIndex(int row, int column) const {
    const int shown = shownRow(row);
    return shown < 0 ? QModelIndex() : index(shown, column);
}

void ReportList::emitRowChanged(int row, int first, int last, const QList<int>& roles) {
    const int shown = shownRow(row);
    if (shown >= 0) emit dataChanged(index(shown, first), index(shown, last), roles);
}

bool ReportList::matches(int slot) const {
    const Slot& s = m_slots[slot];
    // Reads by slot and not through text(), because placeSlots asks about slots that have no row
    // yet.
    const auto cell = [&](int column) {
        if (!(s.flags & Record)) return m_texts[slot].value(column);
        return m_source ? m_source->cellText(s.id, column) : QString();
    };
    const int columns = int(m_columns.size());
    for (int c : m_filterColumns)
        if (c >= 0 && c < columns && cell(c).contains(m_filter, Qt::CaseInsensitive)) return true;
    return false;
}

void ReportList::refilter(int slot) {
    if (!isFiltered()) return;
    Slot& s = m_slots[slot];
    const bool hide = !matches(slot);
    if (hide == bool(s.flags & Hidden)) return;
    // The flag changes at once, but m_shown follows only in the queued filterNow, so several
    // changes share one layout change.
    s.flags = hide ? (s.flags | Hidden) : (s.flags & ~Hidden);
    if (m_filterPending) return;
    m_filterPending = true;
    QTimer::singleShot(0, this, [this] { filterNow(); });
}

void ReportList::filterNow() {
    if (!m_filterPending) return;
    m_filterPending = false;
    if (!isFiltered()) return;
    // The Hidden flags are already set, so there is nothing to change; changeLayout itself
    // rebuilds m_shown from them.
    changeLayout([] {});
    emit filtered();
}

QList<int> ReportList::filterColumns() const {
    if (!m_wordColumns.isEmpty()) return m_wordColumns;
    QList<int> all(m_columns.size());
    std::iota(all.begin(), all.end(), 0);
    return all;
}

void ReportList::setFilter(const QString& text, const QList<int>& chosen) {
    const QList<int> columns = chosen.isEmpty() ? filterColumns() : chosen;
    if (text == m_filter && columns == m_filterColumns) return;
    // Typing on narrows the rows shown: the hidden ones stay hidden unasked.
    const bool narrowing =
        isFiltered() && columns == m_filterColumns && text.contains(m_filter, Qt::CaseInsensitive);
    // Going from "ab" to "abc", a row without "ab" cannot contain "abc", so hidden rows are
    // skipped. Other changes ask every row again.
    changeLayout([&] {
        // Set inside the change, because changeLayout first translates the old indexes under the
        // old filter, while matches needs the new text and columns.
        m_filter = text;
        m_filterColumns = columns;
        for (int slot : m_rows) {
            Slot& s = m_slots[slot];
            if (!isFiltered()) s.flags &= ~Hidden;
            else if (narrowing && (s.flags & Hidden)) continue;
            else if (matches(slot)) s.flags &= ~Hidden;
            else s.flags |= Hidden;
        }
    });
    emit filtered();
}

// The shown rows in list order, from the rows' Hidden flags.
void ReportList::rebuildShown() {
    // The rebuild takes in every flag set so far, so a queued filterNow has nothing left to do.
    m_filterPending = false;
    m_shown.clear();
    if (!isFiltered()) return;
    for (int slot : m_rows) {
        Slot& s = m_slots[slot];
        if (s.flags & Hidden) {
            s.shown = -1;
        } else {
            s.shown = int(m_shown.size());
            m_shown.push_back(slot);
        }
    }
}

// Runs `change` as one layout change and rebuilds m_shown. Each persistent index is remembered by
// slot, which survives the change, then pointed at the slot's new shown row, or made invalid if
// the row went or is hidden. `change` must leave m_rows and the slots' row numbers in step.
void ReportList::changeLayout(const std::function<void()>& change, QAbstractItemModel::LayoutChangeHint hint) {
    const auto selectedCount = [this] {
        qsizetype n = 0;
        for (const QItemSelectionRange& range : m_selection.selection()) n += range.height();
        return n;
    };
    const qsizetype selectedBefore = selectedCount();
    emit layoutAboutToBeChanged({}, hint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> slotOf;
    slotOf.reserve(before.size());
    for (const QModelIndex& i : before) {
        // Shown rows can be translated only while the old m_shown and filter stand, so this comes
        // before `change`.
        const int row = listRow(i.row());
        slotOf.push_back(row < 0 ? -1 : m_rows[row]);
    }
    change();
    rebuildShown();
    QModelIndexList after;
    after.reserve(before.size());
    for (size_t k = 0; k < slotOf.size(); ++k) {
        const int row = slotOf[k] < 0 ? -1 : m_slots[slotOf[k]].row;
        after << (row < 0 ? QModelIndex() : modelIndex(row, before[k].column()));
    }
    // `before` and `after` must match entry by entry, which is why lost rows get an invalid index
    // and are not left out.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, hint);
    // The selection model drops the rows that went or were hidden without a word; those
    // who follow the selection (the details of the selected download) look again.
    if (selectedCount() != selectedBefore) emit m_selection.selectionChanged({}, {});
}

}  // namespace torvane
