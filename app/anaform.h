#pragma once
#include <QMainWindow>

class TAnaForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TAnaForm(QWidget* parent = nullptr);
};
