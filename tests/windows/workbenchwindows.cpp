#include "tests/windows/workbenchwindows.h"

#include "libs/kestrel_wire/command.h"
#include "tests/support/children.h"
#include "tests/support/modalwatchdog.h"
#include "tests/workbench/scriptedcontroller.h"
#include "workbench/commandlinerun.h"
#include "workbench/window/dialogs/connectdialog.h"
#include "workbench/window/dialogs/guidedialog.h"
#include "workbench/window/dialogs/modulelistdialog.h"
#include "workbench/window/mainwindow.h"
#include "workbench/window/sending/outletcontrol.h"
#include "workbench/window/sending/senddialog.h"
#include "workbench/window/state/banner.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace workbench;

namespace {

constexpr int patience = 30000; // on a machine that does much else

/// A main window with the module's display in a dock.
class MainWindowRig {
public:
    explicit MainWindowRig(bool withProbe = false)
        : window({m_folder.filePath(QStringLiteral("settings.ini")), false, true}) {
        window.modules().loadFile(QStringLiteral(KESTREL_PLUGIN_FILE));
        if (withProbe) {
            qputenv("XDG_DATA_HOME", m_folder.path().toLocal8Bit()); // of the points
            window.modules().loadFile(QStringLiteral(PROBE_PLUGIN_FILE));
        }
        window.modulesLoaded();
    }

    void connectToMeasuringController() {
        m_controller.answer("measurementtool available", "yes");
        m_controller.answer("measurementtool output_6dmt", "no");
        m_controller.answer("measurementtool number_of_tools", "2");
        for (const char* tool : {"b01", "b02"}) {
            m_controller.answer(std::string("body calibrated measurementtool ") + tool, "yes");
            m_controller.answer(std::string("measurementtool tip_calibrated ") + tool, "yes");
            m_controller.answer(std::string("measurementtool reference_of_tool ") + tool, "b01");
            m_controller.answer(std::string("measurementtool measurement_duration ") + tool, "0.2");
            m_controller.answer(std::string("measurementtool measurement_tip_tolerance ") + tool,
                                "1.5");
        }
        m_controller.answer("body calibrated measurementtool_reference b01", "yes");
        m_controller.answer("version model", kestrel_wire::simulatorModel); // has a menu of its own
        m_controller.answer("sim motions", "cone");
        m_controller.answer("sim pivots", "cone");
        m_controller.answer("sim misbehaviours", "silent");
        m_controller.answer("sim buttons", "1");
        m_controller.answer("status active", "tracking"); // so that nobody waits for the next poll
        QSignalSpy built(&window, &MainWindow::modulesBuilt);
        ControllerAddress address;
        address.port = m_controller.port();
        window.connectTo(address);
        QVERIFY(built.wait(patience));
        QTRY_VERIFY_WITH_TIMEOUT(hasSimulatorMenu(), patience);
    }

    bool hasSimulatorMenu() const {
        const QList<QAction*> menus = window.menuBar()->actions();
        return std::any_of(menus.begin(), menus.end(), [](const QAction* menu) {
            return menu->text() == QLatin1String("Simulator");
        });
    }

    // Two tools, of which one is out of sight, far from the origin, and a lost frame.
    void measure() {
        QTRY_VERIFY_WITH_TIMEOUT(window.backend().monitor.isMeasuring(), patience);
        auto* const table = window.findChild<QTableWidget*>(QStringLiteral("tableWidget6dmt"));
        QVERIFY(table != nullptr);
        const auto measured = [table] {
            return table->rowCount() == 2 &&
                   table->item(0, 12)->text() == QLatin1String("-12345.67");
        };
        int frame = 1;
        for (QElapsedTimer waited(started()); !measured() && waited.elapsed() < patience;) {
            m_controller.sendFrame("fr " + std::to_string(frame += 2) + lines);
            QTest::qWait(10);
        }
        QVERIFY(measured());
    }

    // The dock alone with the bars of the window: as a user has it who works with it.
    QDockWidget* openAlone(const char* name) {
        const auto docks = window.findChildren<QDockWidget*>();
        for (QDockWidget* dock : docks) {
            dock->setVisible(dock->objectName() == QLatin1String(name));
        }
        return window.findChild<QDockWidget*>(QLatin1String(name));
    }

    // The first tool with its angles, and its reference.
    void readOut() {
        auto* const dock = window.findChild<QDockWidget*>(QStringLiteral("ReadoutDock"));
        QVERIFY(dock != nullptr);
        dock->findChild<QCheckBox*>(QStringLiteral("checkBox_angles"))->setChecked(true);
        dock->show();
        measure();
        const auto* const panel = dock->findChild<QWidget*>(QStringLiteral("figurePanel"));
        const auto isShown = [panel] {
            return panel->accessibleDescription().contains(QLatin1String("-12345.67"));
        };
        int frame = 1000;
        for (QElapsedTimer waited(started()); !isShown() && waited.elapsed() < patience;) {
            m_controller.sendFrame("fr " + std::to_string(frame += 2) + lines);
            QTest::qWait(10);
        }
        QVERIFY(isShown());
        openAlone("ReadoutDock");
        QCoreApplication::processEvents();
    }

    // The first tool, some seconds of it.
    void plot() {
        auto* const dock = window.findChild<QDockWidget*>(QStringLiteral("PlotDock"));
        QVERIFY(dock != nullptr);
        dock->show();
        measure();
        const auto* const key = dock->findChild<QWidget*>(QStringLiteral("toolButton_pause"));
        int frame = 1000;
        for (QElapsedTimer waited(started());
             !key->isEnabled() && waited.elapsed() < patience;) { // until it has positions
            m_controller.sendFrame("fr " + std::to_string(frame += 2) + lines);
            QTest::qWait(10);
        }
        QVERIFY(key->isEnabled());
        openAlone("PlotDock");
        QCoreApplication::processEvents();
    }

    // All of these in their places; no other.
    void openDocks(const std::vector<const char*>& names) {
        const auto docks = window.findChildren<QDockWidget*>();
        for (QDockWidget* dock : docks) {
            dock->hide();
        }
        for (const char* name : names) {
            auto* const dock = window.findChild<QDockWidget*>(QLatin1String(name));
            QVERIFY2(dock != nullptr, name);
            dock->show();
        }
        QCoreApplication::processEvents();
    }

    // At the place of the first tool.
    void capturePoint() {
        const auto* const dock = openAlone("ProbePointsDock");
        QVERIFY(dock != nullptr);
        auto* const mode = dock->findChild<QComboBox*>(QStringLiteral("comboBox_mode"));
        const auto* const table = dock->findChild<QTableView*>(QStringLiteral("tableView_points"));
        QVERIFY(mode != nullptr && table != nullptr);
        mode->setCurrentIndex(1); // by holding still
        int frame = 1000;
        const auto isCaptured = [table] { return table->model()->rowCount() > 0; };
        for (QElapsedTimer waited(started()); !isCaptured() && waited.elapsed() < patience;) {
            m_controller.sendFrame("fr " + std::to_string(frame += 2) + lines);
            QTest::qWait(10);
        }
        QVERIFY(isCaptured());
        QCoreApplication::processEvents(); // what is told of the data gets its room
    }

    // From here on what is shown counts as a replay; the data stay away. (The slower it plays, the
    // later that is told.)
    void replay() {
        m_controller.answer("sim replay",
                            "playing 1234.500000 3600.000000 0.5 2026-11-22T03:40:24.645Z");
        ReplayControl& control = window.backend().replay;
        control.begin(QStringLiteral("2026-11-22_034012.kestrel"));
        QTRY_COMPARE_WITH_TIMEOUT(control.state(), ReplayControl::State::Playing, patience);
    }

    // To a file in a folder of its own.
    void record() {
        QSignalSpy changed(&window, &MainWindow::recordingChanged);
        window.startRecording(recording());
        QVERIFY(changed.wait(patience));
        QCOMPARE(changed.first().constFirst().toBool(), true);
        measure();
        const auto* const numbers = window.findChild<QLabel*>(QStringLiteral("label_recording"));
        QTRY_VERIFY_WITH_TIMEOUT(numbers->text().contains(QLatin1String(".kestrel")), patience);
    }

    // As "--record" with a file that exists has it ask.
    void askWhetherToReplace() {
        QFile file(recording());
        QVERIFY(file.open(QIODevice::WriteOnly));
        Options options;
        options.pluginFolder = m_folder.filePath(QStringLiteral("none"));
        options.recordFile = recording();
        m_run =
            std::make_unique<CommandLineRun>(window, options, CommandLineRun::Audience::Somebody);
        m_run->start();
    }

    void waitUntilDataAreOld() {
        QTRY_VERIFY_WITH_TIMEOUT(!window.banner().text(BannerTopic::NoData).isEmpty(), patience);
    }

private:
    static constexpr const char* lines =
        "\r\n6dmt2 2 2 [0 1.0 1 1.5][-12345.67 -12345.67 -12345.67][-1 0 0 0 -1 0 0 0 1][1][0 0 0 "
        "0 0 "
        "0]"
        " [1 -1.0 1 1.5][0 0 0][1 0 0 0 1 0 0 0 1][0][0 0 0 0 0 0]"
        "\r\n6dmtr 1 1 [0 1.0][-12345.67 -12345.67 -12345.67][1 0 0 0 1 0 0 0 1]";

    static QElapsedTimer started() {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }

    QString recording() const {
        return m_folder.filePath(QStringLiteral("2026-11-22_034012.kestrel"));
    }

    QTemporaryDir m_folder;
    ScriptedController m_controller;

public:
    MainWindow window; // goes before its controller

private:
    std::unique_ptr<CommandLineRun> m_run;
};

void lookAtModalOf(QAction& action, const char* objectName, const Look& look) {
    ModalWatchdog dog;
    dog.on(QLatin1String(objectName), [&look](QWidget* dialog) {
        look(*dialog);
        dialog->close();
    });
    action.trigger();
    QCOMPARE(dog.strays(), QStringList());
}

QVector<ModuleInfo> someModules() {
    MainWindowRig rig;
    rig.window.modules().loadFile(QStringLiteral(OTHER_PLUGIN));
    return rig.window.modules().modules();
}

// With what stands there when somebody has mistyped.
void showSendDialog(OutletControl& control, const std::vector<const char*>& urls,
                    const Look& look) {
    for (const char* text : urls) {
        OutletUrl url;
        QString error;
        QVERIFY(url.parse(QLatin1String(text), &error));
        QVERIFY2(control.add(url, OutletControl::Memory::ThisRun, &error), qPrintable(error));
    }
    SendDialog dialog(control, makeTrialChannel, nullptr);
    child<QLineEdit>(dialog, "lineEdit_url")->setText(QStringLiteral("mqtt://user:word@host/p"));
    child<QPushButton>(dialog, "pushButton_add")->click();
    showAndLook(dialog, look);
}

} // namespace

void showAndLook(QWidget& window, const Look& look) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    look(window);
    window.close();
}

std::vector<TourStop> workbenchStops() {
    return {
        {"main window",
         [](const Look& look) {
             MainWindowRig rig;
             showAndLook(rig.window, look);
         }},
        {"main window, measuring",
         [](const Look& look) {
             MainWindowRig rig;
             rig.window.show();
             rig.connectToMeasuringController();
             rig.measure();
             showAndLook(rig.window, look);
         }},
        {"main window, a replay without data",
         [](const Look& look) {
             MainWindowRig rig;
             rig.window.show();
             rig.connectToMeasuringController();
             rig.measure();
             rig.replay();
             rig.waitUntilDataAreOld();
             Banner& banner = rig.window.banner();
             banner.set(BannerTopic::Restart, Severity::Warning, Banner::word(Severity::Warning),
                        Banner::Ending::ByUser);
             QCoreApplication::processEvents(); // the lines get their room
             showAndLook(rig.window, look);
         }},
        {"main window, read-out",
         [](const Look& look) {
             MainWindowRig rig;
             rig.window.show();
             rig.connectToMeasuringController();
             rig.readOut();
             showAndLook(rig.window, look);
         }},
#ifdef KESTREL_HAS_PLOT
        {"main window, time plot",
         [](const Look& look) {
             MainWindowRig rig;
             rig.window.show();
             rig.connectToMeasuringController();
             rig.plot();
             showAndLook(rig.window, look);
         }},
#endif
        {"main window, tip check",
         [](const Look& look) {
             MainWindowRig rig(true);
             rig.window.show();
             rig.connectToMeasuringController();
             rig.measure();
             QVERIFY(rig.openAlone("ProbeTipCheckDock") != nullptr);
             QCoreApplication::processEvents();
             showAndLook(rig.window, look);
         }},
        {"main window, points",
         [](const Look& look) {
             MainWindowRig rig(true);
             rig.window.show();
             rig.connectToMeasuringController();
             rig.measure();
             rig.capturePoint();
             showAndLook(rig.window, look);
         }},
        {"main window, recording",
         [](const Look& look) {
             MainWindowRig rig;
             rig.window.show();
             rig.connectToMeasuringController();
             rig.record();
             showAndLook(rig.window, look);
         }},
        {"question whether to replace a recording",
         [](const Look& look) {
             MainWindowRig rig;
             rig.window.show();
             rig.askWhetherToReplace();
             auto* const box = rig.window.findChild<QMessageBox*>();
             QVERIFY(box != nullptr);
             showAndLook(*box, look);
         }},
        {"CSV export under way",
         [](const Look& look) {
             MainWindowRig rig;
             rig.window.show();
             QProgressDialog* const dialog = CsvExport::makeDialog(
                 QStringLiteral("/home/user/2026-11-22_034012.csv"), &rig.window);
             dialog->setMinimumDuration(0);
             dialog->setValue(CsvExport::steps * 2 / 5);
             showAndLook(*dialog, look);
         }},
        {"main window, commands",
         [](const Look& look) {
             MainWindowRig rig;
             rig.window.findChild<QDockWidget*>(QStringLiteral("CommandDock"))->raise();
             showAndLook(rig.window, look);
         }},
        {"connect dialog",
         [](const Look& look) {
             ConnectDialog dialog({}, {QStringLiteral("192.168.1.5")}, nullptr);
             showAndLook(dialog, look);
         }},
        {"connect dialog, no address",
         [](const Look& look) {
             ControllerAddress nowhere;
             nowhere.host = QStringLiteral("no host");
             ConnectDialog dialog(nowhere, {}, nullptr);
             showAndLook(dialog, look);
         }},
        {"module list",
         [](const Look& look) {
             const ChannelMaker maker({QStringLiteral("/nowhere")}, {});
             ModuleListDialog dialog(someModules(), maker.ways());
             showAndLook(dialog, look);
         }},
        {"module list, none",
         [](const Look& look) {
             ModuleListDialog dialog({}, {});
             showAndLook(dialog, look);
         }},
        {"send dialog",
         [](const Look& look) {
             MainWindowRig rig;
             showSendDialog(rig.window.outlets(), {"udp://127.0.0.1:9", "udp://[::1]:65535"}, look);
         }},
        {"send dialog, none",
         [](const Look& look) {
             MainWindowRig rig;
             showSendDialog(rig.window.outlets(), {}, look);
         }},
        {"user guide",
         [](const Look& look) {
             GuideDialog dialog(GuideDialog::guideIn(QStringLiteral(DOCS_FOLDER)));
             showAndLook(dialog, look);
         }},
        {"about",
         [](const Look& look) {
             MainWindowRig rig;
             rig.window.show();
             lookAtModalOf(*rig.window.findChild<QAction*>(QStringLiteral("actionAbout")),
                           "messageBox_about", look);
         }},
    };
}

std::vector<TourStop> crowdedStops() {
    const auto crowd = [](const char* name, const std::vector<const char*>& docks) {
        return TourStop{name, [docks](const Look& look) {
                            MainWindowRig rig(true);
                            rig.window.show();
                            rig.connectToMeasuringController();
                            rig.measure();
                            rig.openDocks(docks);
                            showAndLook(rig.window, look);
                        }};
    };
    return {
        crowd("log and commands", {"LogDock", "CommandDock"}),
#ifdef KESTREL_HAS_PLOT
        crowd("plot and log", {"PlotDock", "LogDock"}),
        crowd("all of its own", {"LogDock", "CommandDock", "ReadoutDock", "PlotDock"}),
#endif
        crowd("read-out and log", {"ReadoutDock", "LogDock"}),
    };
}
