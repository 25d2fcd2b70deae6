/*
 * Edits the firm's details in a modal dialog. edit() fills the inputs from FirmStore, runs the
 * dialog and reports every ending other than 1 as 2. OK normalizes what was typed, checks it with
 * firmDataProblem and saves only when no problem text comes back. The logo path drives a live
 * preview, and any change to its text reloads the image, whether it was typed, chosen through
 * chooseLogo or set by show.
 */
#include "ui/tffirma.h"

#include "core/messageservice.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvo {
namespace {

// The preview label's fixed size. The image is scaled to fit 4 pixels inside it with its aspect
// kept, so a 400×100 picture shows at 156×39.
const QSize kPreviewSize(160, 80);

} // namespace

TfFirma::TfFirma(Connection& connection, MessageService& messages, QWidget* parent)
    : QDialog(parent), store_(connection), messages_(messages) {
    setObjectName(QStringLiteral("TfFirma"));
    setWindowTitle(QStringLiteral("Údaje o firmě"));
    setModal(true);

    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    nameEdit->setMaxLength(100);
    icoEdit = new QLineEdit(this);
    icoEdit->setObjectName(QStringLiteral("icoEdit"));
    icoEdit->setMaxLength(12); // room for blanks between the digits
    dicEdit = new QLineEdit(this);
    dicEdit->setObjectName(QStringLiteral("dicEdit"));
    dicEdit->setMaxLength(16);
    addressEdit = new QPlainTextEdit(this);
    addressEdit->setObjectName(QStringLiteral("addressEdit"));
    addressEdit->setTabChangesFocus(true);
    // Four text lines plus 12 pixels for frame and margins.
    addressEdit->setFixedHeight(addressEdit->fontMetrics().lineSpacing() * 4 + 12);
    logoEdit = new QLineEdit(this);
    logoEdit->setObjectName(QStringLiteral("logoEdit"));
    chooseButton = new QPushButton(QStringLiteral("Vybrat…"), this);
    logoPreview = new QLabel(this);
    logoPreview->setObjectName(QStringLiteral("logoPreview"));
    logoPreview->setFixedSize(kPreviewSize);
    logoPreview->setAlignment(Qt::AlignCenter);
    logoPreview->setFrameShape(QFrame::StyledPanel);
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Storno"), this);

    auto* logoRow = new QHBoxLayout;
    logoRow->addWidget(logoEdit, 1);
    logoRow->addWidget(chooseButton);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Název firmy"), nameEdit);
    form->addRow(QStringLiteral("IČO"), icoEdit);
    form->addRow(QStringLiteral("DIČ"), dicEdit);
    form->addRow(QStringLiteral("Adresa"), addressEdit);
    form->addRow(QStringLiteral("Logo"), logoRow);
    form->addRow(QString(), logoPreview);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(460, sizeHint().height());

    // The file dialog starts at the current path; an empty return means the choice was cancelled.
    chooseLogo = [this](const QString& current) {
        return QFileDialog::getOpenFileName(
            this, QStringLiteral("Logo firmy"), current,
            QStringLiteral("Obrázky (*.png *.jpg *.jpeg *.bmp *.gif *.svg);;Všechny soubory (*)"));
    };

    connect(okButton, &QPushButton::clicked, this, &TfFirma::okClick);
    connect(cancelButton, &QPushButton::clicked, this, [this] { done(2); });
    connect(chooseButton, &QPushButton::clicked, this, &TfFirma::chooseClick);
    // textChanged also fires on setText, so a chosen file and a loaded path reach the preview this
    // way too.
    connect(logoEdit, &QLineEdit::textChanged, this, &TfFirma::showLogo);
}

int TfFirma::edit() {
    show(store_.read());
    nameEdit->setFocus();
    const int result = exec();
    // Esc and the title bar's close end exec with 0, which is reported as 2 like "Storno".
    return result == 1 ? 1 : 2;
}

void TfFirma::show(const FirmData& data) {
    nameEdit->setText(data.name);
    icoEdit->setText(data.ico);
    dicEdit->setText(data.dic);
    addressEdit->setPlainText(data.address);
    logoEdit->setText(data.logo);
    // Called directly because textChanged does not fire when the loaded path equals the text
    // already shown, as an empty path does at the first opening.
    showLogo();
}

FirmData TfFirma::typed() const {
    return FirmData{nameEdit->text(), icoEdit->text(), dicEdit->text(), addressEdit->toPlainText(),
                    logoEdit->text()};
}

void TfFirma::okClick() {
    // The normalized data are both checked and saved, so what is stored is exactly what passed;
    // the inputs keep the text as typed.
    const FirmData data = normalizedFirmData(typed());
    const QString problem = firmDataProblem(data);
    if (!problem.isEmpty()) {
        // The dialog stays open with what was typed, so it can be put right.
        messages_.show(Message{MessageIcon::Warning, {QStringLiteral("OK")}, problem});
        return;
    }
    store_.save(data);
    done(1);
}

void TfFirma::chooseClick() {
    const QString file = chooseLogo(logoEdit->text());
    // An empty result, from a cancelled file dialog, keeps the current path.
    if (!file.isEmpty())
        logoEdit->setText(file);
}

void TfFirma::showLogo() {
    const QString file = logoEdit->text().trimmed();
    QImageReader reader(file);
    // Applies the orientation stored in the file, such as EXIF, so photos preview upright.
    reader.setAutoTransform(true);
    const QImage image = file.isEmpty() ? QImage() : reader.read();
    if (image.isNull()) {
        logoPreview->setPixmap(QPixmap());
        // Tells "no logo" apart from a path whose file cannot be read as an image.
        logoPreview->setText(file.isEmpty() ? QStringLiteral("bez loga")
                                            : QStringLiteral("obrázek nelze přečíst"));
        return;
    }
    logoPreview->setText(QString());
    logoPreview->setPixmap(QPixmap::fromImage(
        image.scaled(kPreviewSize - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace kelvo
