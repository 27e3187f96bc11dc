#pragma once

#include <memory>
#include <optional>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>

class SpeechText;
class SpokenTextMap;
struct DocumentEdit;

// Hands a stretch of a document to the text of a speak a part at a time: the first part at
// once, so that speech starts, the rest one part per turn of the event loop, so that the
// window is never held up for long. Each part ends where a piece of speech may end, its line
// breaks as CR LF, and is noted in the speak's map where it stood in the document.
class DocumentFeed
{
public:
    DocumentFeed();
    // What was taken is all there is: the text is finished.
    ~DocumentFeed();
    DocumentFeed(const DocumentFeed &) = delete;
    DocumentFeed &operator=(const DocumentFeed &) = delete;

    // Starts taking text-box positions `start` to `end` of `document` into `text`, and takes
    // the first part now. The map may go away meanwhile (the speak ended): the parts after
    // that are noted nowhere. Call it with no feed running (takeRest() first). `whole` takes
    // it all now, in one part.
    void start(std::shared_ptr<SpeechText> text, const QTextDocument &document, qsizetype start,
               qsizetype end, std::weak_ptr<SpokenTextMap> map, bool whole = false);
    // True while the text is still being taken.
    bool running() const { return m_taking.has_value(); }
    // Takes the rest at once.
    void takeRest();
    // Ends the text with what was taken.
    void stop();
    // The document changed: the rest is taken as the document stands now.
    void edited(const DocumentEdit &edit);

private:
    struct Taking {
        std::shared_ptr<SpeechText> text;
        QPointer<const QTextDocument> document;
        qsizetype position = 0; // the next part starts here
        qsizetype end = 0;
        std::weak_ptr<SpokenTextMap> map;
    };
    // Takes up to `positions` more; false once the text is complete.
    bool takePart(qsizetype positions);

    std::optional<Taking> m_taking;
    QTimer m_timer;
};
