#pragma once

#include <QDialog>

#include <memory>

class QPushButton;
class TMesa;
namespace velca { class TForm1; }

namespace anterior {

// Shows the last trick cleared from the main table. Its content is fixed when it is shown: tricks
// go on being played behind it, and the next showing brings it up to date.
class TForm3 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm3(velca::TForm1 *jogo);
    ~TForm3() override;

    void FormShow();
    TMesa *mesa() const { return m_mesa.get(); }

    QPushButton *Button1 = nullptr;

public slots:
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    velca::TForm1 *m_jogo;
    std::unique_ptr<TMesa> m_mesa;
};

} // namespace anterior
