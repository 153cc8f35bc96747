#include "platform/shellapi/SpecialFileGuard.h"

#include <sys/stat.h>

#include <QtCore/private/qabstractfileengine_p.h>

namespace {

// Opens nothing and reports the file as absent.
class RefusedFileEngine final : public QAbstractFileEngine {
public:
    explicit RefusedFileEngine(const QString& name) : name(name) {}

    bool open(QIODevice::OpenMode, std::optional<QFile::Permissions>) override {
        setError(QFile::OpenError, QStringLiteral("Not a regular file"));
        return false;
    }
    QString fileName(FileName) const override { return name; }

private:
    QString name;
};

// Called by Qt from any thread, for every file name it is about to look at or open.
class SpecialFileHandler final : public QAbstractFileEngineHandler {
public:
    QAbstractFileEngine* create(const QString& fileName) const override {
        // Resources (":/...") and empty names are Qt's own.
        if (fileName.isEmpty() || fileName.front() == u':')
            return nullptr;
        struct stat status;
        if (::stat(QFile::encodeName(fileName).constData(), &status) != 0 ||
            S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))
            return nullptr;
        return new RefusedFileEngine(fileName);
    }
};

} // namespace

void GuardQtFileOpens() {
    // Registered for the process's lifetime: Qt may look at files until its very end.
    static SpecialFileHandler* handler = new SpecialFileHandler;
    static_cast<void>(handler);
}
