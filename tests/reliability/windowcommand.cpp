// Opens the main window on a folder, types LIST into txtList and clicks Load List, as a user does,
// then prints the length of every box's text, one "name length" a line, and ends: exit code 0 when
// no message box showed, 1 with the message on stderr when one did, 2 for a wrong command line.
// A process of its own, so that a test can bound its memory.
//
//   windowcommand [--painted] FOLDER LIST
//
// With --painted the window is painted once more after the command, as the screen shows it; Qt then
// shapes the whole text of each box, which for a text of many megabytes takes far more memory and
// time than the command itself, and under a bound fails in its own ways.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

#include "windows/mainwindow.h"

namespace {

void printLength(const QString &name, const QString &text)
{
    std::printf("%s %lld\n", name.toLocal8Bit().constData(), static_cast<long long>(text.size()));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const bool painted = argc > 1 && qstrcmp(argv[1], "--painted") == 0;
    if (painted) {
        --argc;
        ++argv;
    }
    if (argc != 3)
        return 2;
    Main main(QDir(QString::fromLocal8Bit(argv[1])));
    main.show();
    auto *list = main.findChild<QLineEdit *>(QStringLiteral("txtList"));
    auto *load = main.findChild<QAbstractButton *>(QStringLiteral("cmdLoadList"));
    if (!list || !load)
        return 2;
    list->setText(QString::fromLocal8Bit(argv[2]));
    // A message box shown by the command runs its own loop: it is read and closed from there.
    QString message;
    QTimer boxWatch;
    QObject::connect(&boxWatch, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible()) {
                message = box->text();
                box->accept();
            }
        }
    });
    boxWatch.start(50);
    load->click();
    boxWatch.stop();
    if (painted) {
        main.repaint();
        QApplication::processEvents();
    }
    for (const QLineEdit *box : main.findChildren<QLineEdit *>()) {
        if (!box->objectName().isEmpty())
            printLength(box->objectName(), box->text());
    }
    for (const QComboBox *box : main.findChildren<QComboBox *>())
        printLength(box->objectName(), box->currentText());
    if (!message.isEmpty()) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
