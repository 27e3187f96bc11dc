/*
 * Runs ImportBook for one path on a worker thread and reports through finished on the job's own
 * thread. The thread lambda and the finished handler each hold the shared State, so the progress
 * and result outlive either side. start stops any earlier import first, and stop cancels,
 * disconnects and waits for the thread.
 */
#include "books/BookImportJob.h"

#include "books/BookImport.h"

#include <QThread>

BookImportJob::BookImportJob(QObject *parent) : QObject(parent) {}

BookImportJob::~BookImportJob()
{
    stop();
}

void BookImportJob::stop()
{
    if (!m_thread)
        return;
    m_state->progress.cancel();
    // Cut before waiting; the handler also checks thread against m_thread, so a thread that was
    // stopped never reports.
    m_thread->disconnect(this);
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void BookImportJob::start(const QString &path)
{
    stop();
    m_path = path;
    auto state = std::make_shared<State>();
    m_state = state;
    m_thread =
        QThread::create([state, path] { state->result = ImportBook(path, state->progress); });
    QThread *thread = m_thread;
    connect(thread, &QThread::finished, this, [this, thread, state, path] {
        // A thread that start or stop has already replaced or dropped is ignored here.
        if (thread != m_thread)
            return;
        m_thread = nullptr;
        // deleteLater, as this handler runs from the thread's own signal.
        thread->deleteLater();
        // A cancel is final, also when the reading was done before it was seen.
        if (state->progress.cancelled())
            state->result = ImportResult::failure(ImportFailure::Cancelled);
        Q_EMIT finished(path, state->result);
    });
    m_thread->start();
}

void BookImportJob::cancel()
{
    if (m_state)
        m_state->progress.cancel();
}
