#pragma once

#include "text/PronunciationRule.h"
#include "text/RulePattern.h"

#include <QAbstractTableModel>
#include <QString>
#include <vector>

class TextLookup;

// `text` with the blanks at its start and end shown as "␣": a leading blank is how a plain
// rule finds only the start of a word, and must be seen.
QString WithVisibleEnds(const QString &text);

// The rules of the pronunciation list as a table to edit: written form, spoken form, kind,
// match case and language, one rule a row in the order they apply. Each row is checked as it
// changes; a rule that cannot be applied, or that removes what it finds, says so in its tool
// tip and accessible description and is tinted.
class PronunciationRulesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Written, Spoken, Kind, MatchCase, Language, ColumnCount };

    explicit PronunciationRulesModel(TextLookup &texts, QObject *parent = nullptr);

    void setRules(PronunciationRules rules);
    const PronunciationRules &rules() const { return m_rules; }
    const RuleCheck &check(int row) const { return m_checks[std::size_t(row)]; }
    // What is wrong or odd with the rule of `row`, in the interface language; empty when
    // nothing is.
    QString problemText(int row) const;
    // The rows whose rules cannot be applied, from 0.
    std::vector<int> rowsNotApplied() const;

    // A new plain rule before `row` (at the end when out of range); its row.
    int addRule(int row);
    bool removeRule(int row);
    // Moves the rule of `row` one place up (-1) or down (+1); its new row, or `row`.
    int moveRule(int row, int step);

    // The kinds' names as the table shows them, in the order of PronunciationRule::Kind.
    QStringList kindNames() const { return m_kindNames; }
    // Reads the texts of the interface language again.
    void retranslate();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString text(const char *key) const;

    TextLookup &m_texts;
    PronunciationRules m_rules;
    std::vector<RuleCheck> m_checks;
    QStringList m_kindNames;
    QStringList m_headers;
    QString m_empty;
    QString m_everyVoice;
    QString m_yes;
    QString m_no;
};
