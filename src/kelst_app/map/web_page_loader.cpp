#include "platform/outside_headers.h"

#include "map/web_page_loader.h"

#include "kelst_build_paths.h"
#include "platform/fs/on_demand_library.h"
#include "platform/ui/modal.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QStringList>

#include <memory>
#include <utility>

// Qt's own modules set the context that every OpenGL context of the application shares
// with through this call; there is no other once the application object exists.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace MduMap {

namespace {

// The library's one entry point: a page in a web view inside the widget, calling the
// program through the host it is given.
using MakePage = MapPage* (*)(QWidget* parent, const PageHost* host);
constexpr char kEntryPoint[] = "kelst_make_web_map_page";

struct Library {
    bool tried = false;
    MakePage make = nullptr;
    QString error;
};

Library& library()
{
    static Library l;
    return l;
}

// Where the library may be, first found first taken: a file named by
// $KELST_MAPWEB, the folder the installation puts it in (beside the program's own
// folder), the build folder.
QStringList places()
{
    QStringList files;
    const QString named = qEnvironmentVariable("KELST_MAPWEB");
    if (!named.isEmpty()) files << named;
    const QDir programFolder(QCoreApplication::applicationDirPath());
    files << programFolder.filePath(QStringLiteral(KELST_MAPWEB_INSTALL_RELATIVE "/kelst_mapweb"));
    files << QStringLiteral(KELST_MAPWEB_BUILD_DIR "/kelst_mapweb");
    return files;
}

// The web engine draws its pages with OpenGL when the application has a context
// that every other shares with; Qt makes one at start when asked, but asking there
// would load the graphics driver in every run, map or not. It is made here, once,
// before the engine is loaded, while no window of the program draws with OpenGL yet.
// Where none can be made the engine draws its pages without OpenGL. The engine and
// Qt's own contexts look for the shared context itself; the application attribute
// that asks for it cannot be set once the application runs (Qt only warns then).
QOpenGLContext* sharedContext = nullptr;

void deleteSharedContext()
{
    if (QOpenGLContext::globalShareContext() == sharedContext) qt_gl_set_global_share_context(nullptr);
    delete std::exchange(sharedContext, nullptr);
}

void shareOpenGLContexts()
{
    if (QOpenGLContext::globalShareContext() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    auto context = std::make_unique<QOpenGLContext>();
    if (!context->create()) return;
    sharedContext = context.release();
    qt_gl_set_global_share_context(sharedContext);
    qAddPostRoutine(deleteSharedContext);
}

void load()
{
    Library& l = library();
    if (l.tried) return;
    l.tried = true;
    shareOpenGLContexts();
    const QStringList files = places();
    l.make = reinterpret_cast<MakePage>(fs::OwnLibraryFunction(files, kEntryPoint));
    if (l.make) return;
    // The loader's own English is no reason for the user: the part is named instead.
    QStringList tried;
    for (const QString& file : files)
        tried << QStringLiteral("（") + QDir::toNativeSeparators(file) + QStringLiteral("）");
    l.error = QStringLiteral("地図を表示する部品を読み込めません。\n") + tried.join(u'\n');
}

}  // namespace

std::unique_ptr<MapPage> MakeWebMapPage(QWidget* parent, QString* error)
{
    load();
    const Library& l = library();
    if (!l.make) {
        if (error) *error = l.error;
        return nullptr;
    }
    static const PageHost host{&ui::ShowModal};
    return std::unique_ptr<MapPage>(l.make(parent, &host));
}

bool WebMapPageLoaded() { return library().make != nullptr; }

}  // namespace MduMap
