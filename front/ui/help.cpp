/*
 * Builds the help URL from the folder "ZK9Help" beside the program and opens it. A nonzero context
 * number becomes the page's fragment. The page goes to a replaceable opener when one is set, and
 * otherwise to the desktop's default handler.
 */
#include "ui/help.h"

#include "paths.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace zkfront::help {

namespace {

std::function<void(const QUrl&)>& opener()
{
    // A function-local static, so the opener is built on first use. While it is empty, showHelp
    // falls back to QDesktopServices.
    static std::function<void(const QUrl&)> f;
    return f;
}

} // namespace

QUrl helpUrl(int context)
{
    const QDir folder(QDir(suite::Paths::programDir()).filePath(QStringLiteral("ZK9Help")));
    if (!folder.exists())
        return {};
    QUrl url = QUrl::fromLocalFile(folder.filePath(QStringLiteral("index.html")));
    if (context != 0)
        url.setFragment(QString::number(context));
    return url;
}

bool showHelp(int context)
{
    const QUrl url = helpUrl(context);
    if (url.isEmpty())
        return false;
    if (opener())
        opener()(url);
    else
        QDesktopServices::openUrl(url);
    return true;
}

bool showContents()
{
    return showHelp(0);
}

void setOpener(std::function<void(const QUrl&)> f)
{
    opener() = std::move(f);
}

} // namespace zkfront::help
