#include "maintenance/ftpclient.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <curl/curl.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace kelvo {
namespace {

using Clock = std::chrono::steady_clock;

// How long one wait for the server lasts before the application's events are
// handled again: short enough for smooth repainting.
constexpr std::chrono::milliseconds kPollSlice{20};

void handlePendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// The URL of `path` (relative to the login directory) on the server, or an
// empty text when the settings do not make a valid URL.
QByteArray urlFor(const FtpServerSettings& settings, const QString& path)
{
    bool numeric = false;
    const int port = settings.port.trimmed().toInt(&numeric);
    if (!numeric || port < 1 || port > 65535 || settings.host.isEmpty())
        return {};
    CURLU* url = curl_url();
    QByteArray text;
    char* full = nullptr;
    // The host goes through the URL parser, not into a pasted text, so that a
    // hand-edited value with '/', '@' or blanks cannot change what is reached.
    if (curl_url_set(url, CURLUPART_SCHEME, "ftp", 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_HOST, settings.host.toUtf8().constData(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_PORT, QByteArray::number(port).constData(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_PATH, ("/" + path).toUtf8().constData(), CURLU_URLENCODE) ==
            CURLUE_OK &&
        curl_url_get(url, CURLUPART_URL, &full, 0) == CURLUE_OK) {
        text = full;
    }
    curl_free(full);
    curl_url_cleanup(url);
    return text;
}

} // namespace

// The libcurl handles of one client and what their callbacks need.
struct FtpClient::Curl {
    CURLM* multi = curl_multi_init();
    CURL* easy = curl_easy_init();
    // Sockets libcurl opened through us, so that abort() can cut them.
    std::set<curl_socket_t> sockets;
    Clock::time_point lastHeard;
    QSaveFile* target = nullptr;
    bool writeFailed = false;
    // What libcurl says of the last failure.
    char errorText[CURL_ERROR_SIZE] = {};

    ~Curl()
    {
        curl_multi_cleanup(multi);
        curl_easy_cleanup(easy);
    }

    static curl_socket_t openSocket(void* self, curlsocktype, curl_sockaddr* address)
    {
        const curl_socket_t fd = ::socket(address->family, address->socktype, address->protocol);
        if (fd != CURL_SOCKET_BAD)
            static_cast<Curl*>(self)->sockets.insert(fd);
        return fd;
    }

    static int closeSocket(void* self, curl_socket_t fd)
    {
        static_cast<Curl*>(self)->sockets.erase(fd);
        return ::close(fd);
    }

    static size_t write(char* data, size_t size, size_t count, void* self)
    {
        auto* curl = static_cast<Curl*>(self);
        const qint64 length = qint64(size * count);
        curl->lastHeard = Clock::now();
        if (!curl->target || curl->target->write(data, length) != length) {
            curl->writeFailed = true;
            return 0;
        }
        return size_t(length);
    }

    // Every reply and every byte of data from the server shows it is alive.
    static int trace(CURL*, curl_infotype type, char*, size_t, void* self)
    {
        if (type == CURLINFO_HEADER_IN || type == CURLINFO_DATA_IN)
            static_cast<Curl*>(self)->lastHeard = Clock::now();
        return 0;
    }

    CURLcode perform(const FtpWaiting& waiting);
};

// Runs one transfer on the multi interface, handling the application's events
// between short waits, until it ends, the server has been silent for the
// time-out, or the caller asks to stop.
CURLcode FtpClient::Curl::perform(const FtpWaiting& waiting)
{
    writeFailed = false;
    errorText[0] = '\0';
    lastHeard = Clock::now();
    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE)
                    result = message->data.result;
            }
            break;
        }
        if (waiting.shouldAbort && waiting.shouldAbort()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (Clock::now() - lastHeard >= waiting.timeout) {
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, int(kPollSlice.count()), nullptr);
        handlePendingEvents();
    }
    // Taking a transfer off before it ended drops its connection without QUIT.
    curl_multi_remove_handle(multi, easy);
    return result;
}

FtpClient::FtpClient(FtpServerSettings settings, FtpWaiting waiting)
    : curl_(std::make_unique<Curl>()), settings_(std::move(settings)), waiting_(std::move(waiting))
{
    CURL* easy = curl_->easy;
    if (!usable())
        return;
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERNAME, settings_.user.toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, settings_.password.toUtf8().constData());
    // One CWD with the whole folder, as a client that changes directory once
    // would send; the server either has the folder or leaves us where we were.
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    // Active mode: the server connects back to the address of our control connection.
    curl_easy_setopt(easy, CURLOPT_FTPPORT, settings_.passive ? nullptr : "-");
    curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, long(waiting_.timeout.count()));
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Curl::openSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, curl_.get());
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Curl::closeSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, curl_.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Curl::write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, curl_.get());
    // The trace is how the time-out learns that the server answered.
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Curl::trace);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, curl_.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curl_->errorText);
}

bool FtpClient::usable() const
{
    return curl_ && curl_->multi && curl_->easy;
}

FtpClient::~FtpClient()
{
    abort();
}

bool FtpClient::connect()
{
    const QByteArray url = urlFor(settings_, QString());
    if (!usable())
        return fail(QStringLiteral("klienta FTP nelze připravit"));
    if (url.isEmpty())
        return settingsFailure();
    curl_easy_setopt(curl_->easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl_->easy, CURLOPT_NOBODY, 1L);
    return transferFailure(curl_->perform(waiting_));
}

void FtpClient::changeDirectory(const QString& folder)
{
    const QByteArray url = urlFor(settings_, folder + u'/');
    if (!usable() || url.isEmpty())
        return;
    curl_easy_setopt(curl_->easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl_->easy, CURLOPT_NOBODY, 1L);
    if (curl_->perform(waiting_) == CURLE_OK)
        folder_ = folder;
}

QString FtpClient::remotePath(const QString& remoteName) const
{
    return folder_.isEmpty() ? remoteName : folder_ + u'/' + remoteName;
}

bool FtpClient::download(const QString& remoteName, const QString& localPath)
{
    const QByteArray url = urlFor(settings_, remotePath(remoteName));
    if (!usable())
        return fail(QStringLiteral("klienta FTP nelze připravit"));
    if (url.isEmpty())
        return settingsFailure();
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly))
        return fail(
            QStringLiteral("soubor %1 nelze vytvořit (%2)").arg(localPath, file.errorString()));
    curl_easy_setopt(curl_->easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl_->easy, CURLOPT_NOBODY, 0L);
    // libcurl sends "TYPE I" before the transfer: files arrive unchanged.
    curl_easy_setopt(curl_->easy, CURLOPT_TRANSFERTEXT, 0L);
    curl_->target = &file;
    const CURLcode result = curl_->perform(waiting_);
    curl_->target = nullptr;
    if (curl_->writeFailed) {
        file.cancelWriting();
        return fail(
            QStringLiteral("soubor %1 nelze zapsat (%2)").arg(localPath, file.errorString()));
    }
    if (!transferFailure(result)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return fail(
            QStringLiteral("soubor %1 nelze zapsat (%2)").arg(localPath, file.errorString()));
    return true;
}

bool FtpClient::fail(const QString& failure, const QString& detail)
{
    failure_ = failure;
    failureDetail_ = detail;
    return false;
}

// The settings do not make an address (the URL is built from them above).
bool FtpClient::settingsFailure()
{
    bool numeric = false;
    const int port = settings_.port.trimmed().toInt(&numeric);
    if (!numeric || port < 1 || port > 65535)
        return fail(QStringLiteral("port „%1“ není číslo od 1 do 65535").arg(settings_.port));
    return fail(QStringLiteral("„%1“ není platný název serveru").arg(settings_.host));
}

// Clears the failure after a success; otherwise says in Czech what went
// wrong, with libcurl's own words as the detail. Returns whether it succeeded.
bool FtpClient::transferFailure(int code)
{
    const auto result = CURLcode(code);
    if (result == CURLE_OK) {
        failure_.clear();
        failureDetail_.clear();
        return true;
    }
    QString failure;
    bool curlSaidIt = true; // our own time-out and abort are not libcurl's
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
        failure = QStringLiteral("název serveru nelze přeložit na adresu");
        break;
    case CURLE_COULDNT_CONNECT:
        failure = QStringLiteral("server nepřijal spojení");
        break;
    case CURLE_LOGIN_DENIED:
        failure = QStringLiteral("server odmítl přihlášení uživatele „%1“").arg(settings_.user);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        curlSaidIt = curl_->errorText[0] != '\0';
        failure = QStringLiteral("server neodpověděl do %1 s")
                      .arg(QString::number(double(waiting_.timeout.count()) / 1000.0, 'g', 3)
                               .replace(u'.', u','));
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        curlSaidIt = false;
        failure = QStringLiteral("program se ukončuje");
        break;
    case CURLE_REMOTE_FILE_NOT_FOUND:
        failure = QStringLiteral("soubor na serveru není");
        break;
    case CURLE_REMOTE_ACCESS_DENIED:
        failure = QStringLiteral("server odepřel přístup");
        break;
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        failure = QStringLiteral("server se nespojil zpět; zkuste pasivní režim (FTPPassive=true)");
        break;
    default:
        failure = QStringLiteral("přenos se nezdařil");
        break;
    }
    QString detail;
    if (curlSaidIt) {
        detail = QString::fromUtf8(curl_->errorText).trimmed();
        if (detail.isEmpty())
            detail = QString::fromUtf8(curl_easy_strerror(result));
    }
    return fail(failure, detail);
}

void FtpClient::abort()
{
    if (!curl_)
        return;
    // Shutting the sockets down first makes libcurl's farewell QUIT fail at
    // once instead of waiting for a server that may never reply.
    for (const curl_socket_t fd : curl_->sockets)
        ::shutdown(fd, SHUT_RDWR);
    curl_.reset();
}

} // namespace kelvo
