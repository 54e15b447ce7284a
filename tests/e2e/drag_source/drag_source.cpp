// A drag source for the drop tests: a small window at X, Y; a press on it starts a drag of the
// files named after X and Y (as local file addresses). It prints "ready" once the window is
// shown, "target: copy" or "target: none" as the window under the pointer takes the drag or
// not, and the outcome when the drag ends.
//   kivoro_drag_source X Y FILE...

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource : public QWidget {
  public:
    explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {}

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        auto* data = new QMimeData;
        data->setUrls(urls_);
        // On the heap and kept: the window under the pointer asks for the data after the drop.
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            std::printf("target: %s\n", action == Qt::CopyAction ? "copy" : "none");
            std::fflush(stdout);
        });
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("drag ended: %s\n", action == Qt::CopyAction ? "copied" : "refused");
        std::fflush(stdout);
    }

  private:
    QList<QUrl> urls_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: kivoro_drag_source X Y FILE...\n");
        return 2;
    }
    QList<QUrl> urls;
    for (qsizetype i = 3; i < args.size(); ++i) urls << QUrl::fromLocalFile(args[i]);
    DragSource source(urls);
    source.setWindowTitle(QStringLiteral("kivoro-drag-source"));
    source.setStyleSheet(QStringLiteral("background: #2a6f97"));
    source.setGeometry(args[1].toInt(), args[2].toInt(), 120, 80);
    source.show();
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}
