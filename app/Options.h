#pragma once

#include "Services.h"

#include <QWidget>

#include <array>

class MainWindowCore;
class QLabel;
class QPushButton;
class QRadioButton;
class Tavrolin;
class TavrolinMSF;

// The edition chooser: the first window, and the one each main window hands back to.
class Options : public QWidget {
    Q_OBJECT
public:
    explicit Options(Services services, QWidget* parent = nullptr);
    ~Options() override;

    // The administrator check, then the chooser is shown. False when the user declined to go on
    // without administrator rights: the program ends and no window is shown.
    bool start();

    void Option1_Click(int index);
    void OptionSelect_Click();
    void Image1_Click();

    std::array<QRadioButton*, 2> Option1{};
    QRadioButton* Option2;
    std::array<QLabel*, 2> Label1{};
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* OptionSelect;
    QLabel* Image1;

    Tavrolin* listEdition() const { return m_list; }
    TavrolinMSF* gridEdition() const { return m_grid; }

signals:
    void programEnd();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showEdition(MainWindowCore* window);

    Services m_services;
    Tavrolin* m_list = nullptr;
    TavrolinMSF* m_grid = nullptr;
};
