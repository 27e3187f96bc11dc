/*
 * Keeps the rules and one RuleCheck per rule in two parallel vectors of equal length. Every
 * insert, remove, move and edit changes both inside the matching Qt begin/end notifications, so
 * views and check(row) stay in step. Interface texts come from TextLookup and are cached by
 * retranslate, which must run again when the interface language changes. data hands editors the
 * raw values and displays blank ends visibly. It tints rows by their check and gives screen
 * readers a name even for empty cells.
 */
#include "text/PronunciationRulesModel.h"

#include "i18n/Placeholders.h"
#include "i18n/TextLookup.h"

#include <QBrush>
#include <QColor>

namespace
{

using Kind = PronunciationRule::Kind;

// The column headers' and the kinds' language keys, in the order of their enums.
const char *const kHeaderKeys[] = {"pron_colWritten", "pron_colSpoken", "pron_colKind",
                                   "pron_colMatchCase", "pron_colLanguage"};
// Indexed by int(Kind), so the order must follow the enum. m_kindNames inherits this order, and
// setData uses its size as the bound on kind numbers.
const char *const kKindKeys[] = {"pron_kindPlain", "pron_kindWord", "pron_kindRegex"};

} // namespace

QString WithVisibleEnds(const QString &text)
{
    // Only the leading and trailing runs of blanks are marked; inner blanks stay. For example "
    // ab c " becomes "␣␣ab c␣". A text of only blanks is all marked by the first loop, and the
    // second then stops at once.
    QString shown = text;
    for (qsizetype i = 0; i < shown.size() && shown[i] == u' '; ++i)
        shown[i] = QChar(0x2423);
    for (qsizetype i = shown.size() - 1; i >= 0 && shown[i] == u' '; --i)
        shown[i] = QChar(0x2423);
    return shown;
}

PronunciationRulesModel::PronunciationRulesModel(TextLookup &texts, QObject *parent)
    : QAbstractTableModel(parent), m_texts(texts)
{
    // Fills the cached texts before any view asks for them.
    retranslate();
}

QString PronunciationRulesModel::text(const char *key) const
{
    return m_texts.GetLanguageString(QString::fromLatin1(key));
}

void PronunciationRulesModel::retranslate()
{
    m_headers.clear();
    for (const char *key : kHeaderKeys)
        m_headers << text(key);
    m_kindNames.clear();
    for (const char *key : kKindKeys)
        m_kindNames << text(key);
    m_empty = text("pron_empty");
    m_everyVoice = text("pron_everyVoice");
    m_yes = text("pron_yes");
    m_no = text("pron_no");
    // Every header and cell text may have changed. The cell signal is skipped for an empty list,
    // since rowCount() - 1 would then be -1.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!m_rules.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void PronunciationRulesModel::setRules(PronunciationRules rules)
{
    // A reset is used because the whole list is replaced at once. Each rule is checked here so
    // that m_checks again holds one entry per rule.
    beginResetModel();
    m_rules = std::move(rules);
    m_checks.clear();
    for (const PronunciationRule &rule : m_rules)
        m_checks.push_back(CheckRule(rule));
    endResetModel();
}

QString PronunciationRulesModel::problemText(int row) const
{
    // A row out of range has no problem text.
    if (row < 0 || row >= rowCount())
        return QString();
    const RuleCheck &c = check(row);
    switch (c.problem) {
    case RuleCheck::None:
        // A valid rule with an empty spoken form still gets a note, because it deletes what it
        // finds.
        return c.removes ? text("pron_removes") : QString();
    case RuleCheck::NoWrittenForm:
        return text("pron_problemNoWritten");
    case RuleCheck::InvalidPattern:
        // The check counts position from 0; the message counts from 1.
        return FillPlaceholders(text("pron_problemPattern"),
                                {c.detail, QString::number(c.position + 1)});
    case RuleCheck::UnknownGroup:
        return FillPlaceholders(text("pron_problemGroup"), {c.detail});
    case RuleCheck::OwnLimit:
        return text("pron_problemLimit");
    case RuleCheck::InvalidLanguage:
        return FillPlaceholders(text("pron_problemLanguage"), {c.detail});
    }
    return QString();
}

std::vector<int> PronunciationRulesModel::rowsNotApplied() const
{
    std::vector<int> rows;
    for (int row = 0; row < rowCount(); ++row) {
        // A rule without a written form does nothing, which is no fault of a rule left empty.
        if (!check(row).applicable() && check(row).problem != RuleCheck::NoWrittenForm)
            rows.push_back(row);
    }
    return rows;
}

int PronunciationRulesModel::addRule(int row)
{
    // A negative row or one past the end appends. For example, addRule(-1) on 3 rules inserts at
    // row 3.
    if (row < 0 || row > rowCount())
        row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_rules.insert(m_rules.begin() + row, PronunciationRule{});
    // The check is made from the new default rule, keeping the two vectors aligned.
    m_checks.insert(m_checks.begin() + row, CheckRule(m_rules[std::size_t(row)]));
    endInsertRows();
    return row;
}

bool PronunciationRulesModel::removeRule(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_rules.erase(m_rules.begin() + row);
    m_checks.erase(m_checks.begin() + row);
    endRemoveRows();
    return true;
}

int PronunciationRulesModel::moveRule(int row, int step)
{
    const int to = row + step;
    // A step of 0, or a target outside the list, returns `row` unchanged and emits no signal.
    if (row < 0 || row >= rowCount() || to < 0 || to >= rowCount() || step == 0)
        return row;
    // Qt counts the destination before the move: one further when moving down.
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), step > 0 ? to + 1 : to);
    // For a step of one, swapping the two neighbours is the same as moving one row.
    std::swap(m_rules[std::size_t(row)], m_rules[std::size_t(to)]);
    std::swap(m_checks[std::size_t(row)], m_checks[std::size_t(to)]);
    endMoveRows();
    return to;
}

int PronunciationRulesModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_rules.size());
}

int PronunciationRulesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PronunciationRulesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const PronunciationRule &rule = m_rules[std::size_t(index.row())];
    const RuleCheck &c = check(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case Written:
            // The display form marks blank ends. The edit form is the raw text, so an editor never
            // writes the marks back into the rule.
            return role == Qt::DisplayRole ? WithVisibleEnds(rule.written) : rule.written;
        case Spoken:
            return role == Qt::DisplayRole ? WithVisibleEnds(rule.spoken) : rule.spoken;
        case Kind:
            // The edit form is the kind's number, which setData takes back. The display form is
            // its translated name, and an empty one for a number past the list.
            return role == Qt::EditRole ? QVariant(int(rule.kind))
                                        : QVariant(m_kindNames.value(int(rule.kind)));
        case Language:
            return rule.language;
        default:
            return QVariant();
        }
    case Qt::AccessibleTextRole:
        // A screen reader names every cell, also an empty one.
        switch (index.column()) {
        case Written:
            // The `m_empty` text stands in for an empty cell, so a screen reader always has
            // something to say.
            return rule.written.isEmpty() ? m_empty : rule.written;
        case Spoken:
            return rule.spoken.isEmpty() ? m_empty : rule.spoken;
        case Kind:
            return m_kindNames.value(int(rule.kind));
        case MatchCase:
            return rule.matchCase ? m_yes : m_no;
        case Language:
            return rule.language.isEmpty() ? m_everyVoice : rule.language;
        default:
            return QVariant();
        }
    case Qt::CheckStateRole:
        if (index.column() == MatchCase)
            return rule.matchCase ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return problemText(index.row());
    case Qt::BackgroundRole:
        // A rule that cannot be applied is tinted red, unless it has no written form, so a fresh
        // empty row stays plain. A rule that only removes what it finds is tinted yellow. Red wins
        // when both hold.
        if (!c.applicable() && !rule.written.isEmpty())
            return QBrush(QColor(0xf6, 0xc6, 0xc6));
        if (c.removes)
            return QBrush(QColor(0xfa, 0xec, 0xb4));
        return QVariant();
    case Qt::ForegroundRole:
        // Dark text on the tints, whatever the theme's text colour.
        if ((!c.applicable() && !rule.written.isEmpty()) || c.removes)
            return QBrush(Qt::black);
        return QVariant();
    default:
        return QVariant();
    }
}

bool PronunciationRulesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    PronunciationRule &rule = m_rules[std::size_t(index.row())];
    // The copy lets an edit that changes nothing skip the re-check and the signal.
    const PronunciationRule before = rule;
    if (role == Qt::CheckStateRole && index.column() == MatchCase) {
        // The match-case cell takes its value only through the check-state role. Its edit role
        // falls to the default case and is refused.
        rule.matchCase = value.value<Qt::CheckState>() == Qt::Checked;
    } else if (role == Qt::EditRole) {
        switch (index.column()) {
        case Written:
            rule.written = value.toString();
            break;
        case Spoken:
            rule.spoken = value.toString();
            break;
        case Kind: {
            const int kind = value.toInt();
            // Numbers outside the translated kinds' range are refused, so rule.kind set here is
            // always a declared kind.
            if (kind < 0 || kind >= int(m_kindNames.size()))
                return false;
            rule.kind = PronunciationRule::Kind(kind);
            break;
        }
        case Language:
            // Trimmed so that stray blanks around a valid tag do not make IsLanguageTag fail.
            rule.language = value.toString().trimmed();
            break;
        default:
            return false;
        }
    } else {
        return false;
    }
    // An unchanged value is still accepted, but nothing is re-checked or signalled.
    if (rule == before)
        return true;
    m_checks[std::size_t(index.row())] = CheckRule(rule);
    // A change of one cell changes how the whole row is checked and tinted.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

Qt::ItemFlags PronunciationRulesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The match-case cell is also checkable; the other cells are only edited.
    if (index.column() == MatchCase)
        return base | Qt::ItemIsUserCheckable | Qt::ItemIsEditable;
    return base | Qt::ItemIsEditable;
}

QVariant PronunciationRulesModel::headerData(int section, Qt::Orientation orientation,
                                             int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1; // the row a message names
    // A section past the headers yields an empty header.
    return m_headers.value(section);
}
