/*
 * Edits a list of pronunciation rules in a table. The table shows a filtered view of a rules model
 * that starts from the list that m_editing read. Selection, filtering and the buttons all work on
 * source rows, which currentRule and setCurrentRule translate to and from the filtered view.
 * onCurrentChanged refreshes the row label and the button states after every move, edit or filter
 * change. save commits any open cell and writes nothing if the rules are unchanged. Otherwise it
 * asks about rows that will not be applied, an incomplete read and changes made elsewhere in the
 * meantime, then saves through m_editing and closes only on success.
 */
#include "dialogs/PronunciationDialog.h"

#include "i18n/Placeholders.h"
#include "i18n/TextLookup.h"
#include "platform/Prompts.h"
#include "program/ProgramName.h"
#include "text/PronunciationRulesModel.h"
#include "text/RulePattern.h"
#include "widgets/Accessibility.h"
#include "widgets/WindowFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace
{

// Sets the object name and returns the same widget, so each control is created and named in one
// expression.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The kind of a rule is chosen from a list rather than typed, and match case is a check box,
// so that Tab walks through every cell of a row while editing.
class KindDelegate : public QStyledItemDelegate
{
public:
    KindDelegate(const PronunciationRulesModel &model, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    // The match case column gets a check box named after its column header, the kind column gets a
    // list of the model's kind names, and every other column gets the default editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        if (index.column() == PronunciationRulesModel::MatchCase) {
            auto *box = new QCheckBox(parent);
            box->setAutoFillBackground(true);
            box->setAccessibleName(m_model.headerData(index.column(), Qt::Horizontal).toString());
            return box;
        }
        if (index.column() != PronunciationRulesModel::Kind)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *box = new QComboBox(parent);
        box->addItems(m_model.kindNames());
        return box;
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        // Over the whole cell: beside the cell's own box it would show a second one.
        if (qobject_cast<QCheckBox *>(editor)) {
            // The left margin is the style's focus frame margin plus one pixel.
            const int margin = editor->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
            editor->setGeometry(option.rect);
            editor->setContentsMargins(margin, 0, 0, 0);
        } else {
            QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        }
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The kind's value is used as a position in kindNames, so the list order has to match the
        // model's kind values.
        if (auto *box = qobject_cast<QComboBox *>(editor))
            box->setCurrentIndex(index.data(Qt::EditRole).toInt());
        else if (auto *check = qobject_cast<QCheckBox *>(editor))
            check->setChecked(index.data(Qt::CheckStateRole).value<Qt::CheckState>() ==
                              Qt::Checked);
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        // Each editor writes back through the role it was filled from: the kind as an edit-role
        // index, match case as a check state.
        if (auto *box = qobject_cast<QComboBox *>(editor))
            model->setData(index, box->currentIndex(), Qt::EditRole);
        else if (auto *check = qobject_cast<QCheckBox *>(editor))
            model->setData(index, check->isChecked() ? Qt::Checked : Qt::Unchecked,
                           Qt::CheckStateRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    // The source model, not the filter proxy, so names and headers are read directly from the
    // rules.
    const PronunciationRulesModel &m_model;
};

} // namespace

PronunciationDialog::PronunciationDialog(PronunciationDialogServices services, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_services(std::move(services)), m_editing(m_services.place)
{
    setObjectName(QStringLiteral("frmPronunciation"));
    setFont(WindowFont());
    setSizeGripEnabled(true);

    m_model = new PronunciationRulesModel(m_services.texts, this);
    // The table starts from the rules as m_editing read them; save compares against the same list
    // to tell whether anything changed.
    m_model->setRules(m_editing.rules());
    m_filtered = new QSortFilterProxyModel(this);
    m_filtered->setSourceModel(m_model);
    // The filter text is searched for in every column, ignoring case.
    m_filtered->setFilterKeyColumn(-1);
    m_filtered->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // A row being edited stays in view even when it no longer holds the filter's text.
    m_filtered->setDynamicSortFilter(false);

    m_where = named(new QLabel(this), "lblWhere");
    m_where->setWordWrap(true);
    m_where->setTextFormat(Qt::PlainText);
    m_filterCaption = named(new QLabel(this), "lblFilter");
    m_filter = named(new QLineEdit(this), "txtFilter");
    m_filter->setClearButtonEnabled(true);
    m_filterCaption->setBuddy(m_filter);

    m_table = named(new QTableView(this), "tblRules");
    m_table->setModel(m_filtered);
    // The delegate is owned by the table and reads from the source model, which the dialog owns.
    m_table->setItemDelegate(new KindDelegate(*m_model, m_table));
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing in a cell starts editing it, as do a double click and the platform's edit key.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_table->setTabKeyNavigation(false); // Tab leaves the table, as everywhere else
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    QHeaderView *header = m_table->horizontalHeader();
    // Written and Spoken share the spare width; retranslate sets the other columns to fixed
    // widths.
    header->setSectionResizeMode(PronunciationRulesModel::Written, QHeaderView::Stretch);
    header->setSectionResizeMode(PronunciationRulesModel::Spoken, QHeaderView::Stretch);

    m_add = named(new QPushButton(this), "cmdAdd");
    m_remove = named(new QPushButton(this), "cmdRemove");
    m_up = named(new QPushButton(this), "cmdUp");
    m_down = named(new QPushButton(this), "cmdDown");
    m_listen = named(new QPushButton(this), "cmdListen");
    m_problem = named(new QLabel(this), "lblProblem");
    m_problem->setWordWrap(true);
    m_problem->setTextFormat(Qt::PlainText);
    m_try = named(new QPushButton(this), "cmdTry");
    m_triedCaption = named(new QLabel(this), "lblTried");
    m_tried = named(new QPlainTextEdit(this), "txtTried");
    m_tried->setReadOnly(true);
    m_tried->setTabChangesFocus(true);
    m_tried->setMaximumHeight(m_tried->fontMetrics().height() * 5);
    m_triedCaption->setBuddy(m_tried);
    m_ok = named(new QPushButton(this), "Command1");
    m_ok->setDefault(true);
    m_cancel = named(new QPushButton(this), "Command2");
    m_cancel->setAutoDefault(false);
    // No button except OK becomes the default on focus, so Enter always means OK.
    for (QPushButton *button : {m_add, m_remove, m_up, m_down, m_listen, m_try})
        button->setAutoDefault(false);

    // Two columns, each read from top to bottom, as Tab goes: the list on the left, what is
    // done with it on the right.
    auto *left = new QVBoxLayout;
    left->addWidget(m_where);
    left->addWidget(m_filterCaption);
    left->addWidget(m_filter);
    left->addWidget(m_table, 1);
    left->addWidget(m_problem);
    left->addWidget(m_triedCaption);
    left->addWidget(m_tried);
    auto *right = new QVBoxLayout;
    for (QPushButton *button : {m_add, m_remove, m_up, m_down, m_listen})
        right->addWidget(button);
    right->addStretch(1);
    right->addWidget(m_try);
    right->addSpacing(m_table->fontMetrics().height());
    right->addWidget(m_ok);
    right->addWidget(m_cancel);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    resize(m_table->fontMetrics().averageCharWidth() * 160, m_table->fontMetrics().height() * 46);

    // Tab goes down the left column and then down the right one: filter, table, result, then the
    // buttons in order with OK and Cancel last.
    QWidget *previous = m_filter;
    for (QWidget *next : std::initializer_list<QWidget *>{
             m_table, m_tried, m_add, m_remove, m_up, m_down, m_listen, m_try, m_ok, m_cancel}) {
        setTabOrder(previous, next);
        previous = next;
    }

    connect(m_filter, &QLineEdit::textEdited, this, &PronunciationDialog::onFilterEdited);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &PronunciationDialog::onCurrentChanged);
    // Edits in the model also refresh the row label, so a problem text appears or clears as soon
    // as a cell is committed.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            &PronunciationDialog::onCurrentChanged);
    connect(m_add, &QPushButton::clicked, this, &PronunciationDialog::addRule);
    connect(m_remove, &QPushButton::clicked, this, &PronunciationDialog::removeRule);
    connect(m_up, &QPushButton::clicked, this, &PronunciationDialog::moveUp);
    connect(m_down, &QPushButton::clicked, this, &PronunciationDialog::moveDown);
    connect(m_listen, &QPushButton::clicked, this, &PronunciationDialog::listen);
    connect(m_try, &QPushButton::clicked, this, &PronunciationDialog::trySelection);
    connect(m_ok, &QPushButton::clicked, this, &PronunciationDialog::save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Texts are set first because onCurrentChanged builds the row label from them. The final call
    // also runs when the list is empty, so the row buttons start disabled.
    retranslate();
    if (m_model->rowCount() > 0)
        setCurrentRule(0);
    onCurrentChanged();
}

PronunciationDialog::~PronunciationDialog()
{
    // A cell editor still open takes its text when the window hides, which calls back here:
    // hidden while this part of the object still stands.
    hide();
}

QString PronunciationDialog::text(const char *key) const
{
    return m_services.texts.GetLanguageString(QString::fromLatin1(key));
}

// Sets every caption in the current language and says which list is being edited: the user's own
// folder, or the shipped list together with the folder it will be saved to. A read fault is added
// on a new line. retranslate also resizes the narrow columns to fit.
void PronunciationDialog::retranslate()
{
    const QString caption = PlainCaption(text("mnuPronunciation"));
    setWindowTitle(caption);
    setAccessibleName(caption);
    QString where = m_editing.isUsersOwn()
                        ? FillPlaceholders(text("pron_userList"), {m_editing.folder()})
                        : FillPlaceholders(text("pron_shippedList"), {m_editing.saveFolder()});
    if (!m_editing.readWhole())
        where +=
            u'\n' + FillPlaceholders(text("pron_readFault"), {m_editing.readError().Description});
    m_where->setText(where);
    setAccessibleDescription(where);
    m_filterCaption->setText(text("pron_filter"));
    m_add->setText(text("pron_add"));
    m_remove->setText(text("pron_remove"));
    m_up->setText(text("pron_up"));
    m_down->setText(text("pron_down"));
    m_listen->setText(text("pron_listen"));
    m_try->setText(text("pron_try"));
    // When correction is off the caption says so, since the result shown below depends on it.
    m_triedCaption->setText(m_services.correctionOn
                                ? text("pron_tried")
                                : text("pron_tried") + u' ' + text("pron_correctionOff"));
    m_ok->setText(text("command1"));
    m_cancel->setText(text("command2"));
    SetAccessibleName(m_table, text("acc_tblRules"));
    m_table->setAccessibleDescription(text("acc_tblRules_description"));
    m_model->retranslate();

    // The narrow columns as wide as their widest text, the kind's with room for its list.
    const QFontMetrics metrics = m_table->fontMetrics();
    // The widest text plus three average character widths: a 60-pixel word with 7-pixel characters
    // gives 81 pixels.
    const auto widthOf = [&metrics](const QStringList &texts) {
        int widest = 0;
        for (const QString &text : texts)
            widest = std::max(widest, metrics.horizontalAdvance(text));
        return widest + 3 * metrics.averageCharWidth();
    };
    const auto header = [this](int column) {
        return m_model->headerData(column, Qt::Horizontal).toString();
    };
    QHeaderView *columns = m_table->horizontalHeader();
    columns->resizeSection(PronunciationRulesModel::Kind,
                           widthOf(m_model->kindNames() << header(PronunciationRulesModel::Kind)) +
                               metrics.height() * 2);
    columns->resizeSection(PronunciationRulesModel::MatchCase,
                           widthOf({header(PronunciationRulesModel::MatchCase)}));
    // Sized to its header or to a sample tag, whichever is wider.
    columns->resizeSection(
        PronunciationRulesModel::Language,
        widthOf({header(PronunciationRulesModel::Language), QStringLiteral("en-us-nyc")}));
}

int PronunciationDialog::currentRule() const
{
    const QModelIndex current = m_table->currentIndex();
    // The source row behind the current cell, or -1 when there is none.
    return current.isValid() ? m_filtered->mapToSource(current).row() : -1;
}

void PronunciationDialog::setCurrentRule(int row)
{
    // A row hidden by the filter maps to an invalid index, which clears the current cell and skips
    // scrolling.
    const QModelIndex index = m_filtered->mapFromSource(m_model->index(row, 0));
    m_table->setCurrentIndex(index);
    if (index.isValid())
        m_table->scrollTo(index);
}

void PronunciationDialog::onFilterEdited(const QString &text)
{
    m_filtered->setFilterFixedString(text);
    // If filtering dropped the current cell, the first visible row takes its place.
    if (!m_table->currentIndex().isValid() && m_filtered->rowCount() > 0)
        m_table->setCurrentIndex(m_filtered->index(0, 0));
    onCurrentChanged();
}

void PronunciationDialog::onCurrentChanged()
{
    const int row = currentRule();
    const QString problem = m_model->problemText(row);
    // Rows are shown counted from 1: source row 2 of 5 reads as row 3 of 5, or as row 3 followed
    // by its problem.
    if (row < 0)
        m_problem->clear();
    else if (problem.isEmpty())
        m_problem->setText(FillPlaceholders(
            text("pron_rowOf"), {QString::number(row + 1), QString::number(m_model->rowCount())}));
    else
        m_problem->setText(FillPlaceholders(text("pron_row"), {QString::number(row + 1)}) + u' ' +
                           problem);
    for (QPushButton *button : {m_remove, m_listen})
        button->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    // Example: with 5 rules, row 0 disables Up and row 4 disables Down.
    m_down->setEnabled(row >= 0 && row + 1 < m_model->rowCount());
}

void PronunciationDialog::addRule()
{
    // A new rule is empty: it would not show behind a filter.
    m_filter->clear();
    m_filtered->setFilterFixedString(QString());
    const int current = currentRule();
    // The new rule goes right after the current one, or at the end when there is no current rule,
    // and editing of it starts at once.
    const int row = m_model->addRule(current < 0 ? m_model->rowCount() : current + 1);
    setCurrentRule(row);
    m_table->setFocus();
    m_table->edit(m_table->currentIndex());
}

void PronunciationDialog::removeRule()
{
    const int row = currentRule();
    // A failed removal, including when no row is current, leaves everything as it was.
    if (!m_model->removeRule(row))
        return;
    if (m_model->rowCount() > 0)
        setCurrentRule(std::min(row, m_model->rowCount() - 1));
    onCurrentChanged();
}

void PronunciationDialog::moveBy(int step)
{
    // The moved rule keeps the column it was in; with no current cell, column 0 is used.
    const int column = m_table->currentIndex().column();
    // moveRule returns the rule's new source row, which becomes current again.
    const int row = m_model->moveRule(currentRule(), step);
    const QModelIndex index = m_filtered->mapFromSource(m_model->index(row, std::max(column, 0)));
    m_table->setCurrentIndex(index);
    m_table->scrollTo(index);
    onCurrentChanged();
}

void PronunciationDialog::moveUp()
{
    moveBy(-1);
}

void PronunciationDialog::moveDown()
{
    moveBy(+1);
}

void PronunciationDialog::listen()
{
    const int row = currentRule();
    // Only the rule's spoken form is played, and nothing happens without a row, without a listen
    // service, or when that form is blank.
    if (row < 0 || !m_services.listen)
        return;
    const QString spoken = SpokenFormAlone(m_model->rules()[std::size_t(row)]);
    if (spoken.trimmed().isEmpty())
        return;
    const ErrorRecord error = m_services.listen(spoken);
    // A failure is shown in the row label until the next refresh of the current row replaces it.
    if (error.failed())
        m_problem->setText(FillPlaceholders(text("pron_listenFailed"), {error.Description}));
}

void PronunciationDialog::trySelection()
{
    if (m_services.selection.isEmpty()) {
        m_tried->setPlainText(text("pron_noSelection"));
        return;
    }
    ErrorRecord error;
    // The whole current rule list, saved or not, is applied to the selected text in the voice's
    // language.
    QString spoken = PronunciationListEditing::Try(m_model->rules(), m_services.selection,
                                                   m_services.voiceLanguage, error);
    // Windows line ends are reduced to "\n", and an error is added after a blank line below the
    // partial result.
    spoken.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (error.failed())
        spoken += QStringLiteral("\n\n") + error.Description;
    m_tried->setPlainText(spoken);
}

bool PronunciationDialog::ask(const QString &question)
{
    // True only for Yes; No and closing the message box count as refusal.
    return m_services.prompts.message(this, Prompts::Question, ProgramName, question,
                                      Prompts::Yes | Prompts::No) == Prompts::Yes;
}

void PronunciationDialog::save()
{
    // A cell still being edited is taken as it stands: leaving the cell commits it.
    const QModelIndex current = m_table->currentIndex();
    m_table->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    // Both moves use NoUpdate, so the selection stays as it was while the open editor is
    // committed.
    m_table->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    if (m_model->rules() == m_editing.rules()) {
        accept(); // nothing changed: nothing is written, a shipped list stays the one read
        return;
    }
    const std::vector<int> broken = m_model->rowsNotApplied();
    if (!broken.empty()) {
        QStringList rows;
        // Row numbers are counted from 1: rows 0 and 4 are listed as "1, 5". Answering No selects
        // the first of them and keeps the dialog open.
        for (int row : broken)
            rows << QString::number(row + 1);
        if (!ask(FillPlaceholders(text("pron_askProblems"), {rows.join(QStringLiteral(", "))}))) {
            setCurrentRule(broken.front());
            return;
        }
    }
    // A list that was only partly read would be written without the parts that could not be read,
    // so the user is asked first.
    if (!m_editing.readWhole() &&
        !ask(FillPlaceholders(text("pron_askUnreadable"), {m_editing.readError().Description})))
        return;
    if (m_editing.changedMeanwhile() && !ask(text("pron_askChanged")))
        return;
    QString why;
    // A failed save shows the reason and keeps the dialog open with every edit still in place.
    if (!m_editing.save(m_model->rules(), why)) {
        m_services.prompts.message(this, Prompts::Critical, ProgramName,
                                   FillPlaceholders(text("pron_saveFailed"), {why}), Prompts::Ok);
        return;
    }
    accept();
}
