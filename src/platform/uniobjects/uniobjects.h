#pragma once
// The UniVerse client objects: a database session, the file, sequential-file and
// subroutine objects it gives, and the dynamic array. The session talks to a host
// gateway over TLS (docs/host-gateway.md): the system's certificate authorities plus the
// configured CA files, the host name verified. Plain TCP only to a loopback address, and
// only when setGatewayPlainOnLoopback allows it. There is no vendor library behind it.
//
// Every member may throw AppError (src/core/apperror.h) instead of returning: a lost
// link, a reply that breaks the protocol or a wait that runs out of time. Connect is
// the exception: it never throws for a refused or failed connection, it returns false
// and leaves the code in Error().
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class QTcpSocket;

// Codes in UniSession::Error() and numbers of the AppErrors the objects throw.
namespace unierr {
constexpr int NoResponse = 81011;        // host (gateway) not reachable or not answering
constexpr int BadUserPassword = 81019;   // invalid user name or password
constexpr int BadAccount = 39129;        // invalid account name
constexpr int NotConnected = 81001;      // a member used on a session that is not open
constexpr int LinkLost = 81002;          // the connection dropped during a request
constexpr int Timeout = 81003;           // the gateway did not answer in time
constexpr int BadFrame = 81004;          // a reply frame broke the protocol (garbage, too long)
constexpr int TooLarge = 81005;          // a request would exceed the protocol's limits
constexpr int GatewayRefused = 81006;    // the gateway refused the request (its message follows)
constexpr int NoSubroutine = 81007;      // catalogued subroutine not found on the host
constexpr int BadArgument = 81008;       // argument index out of range
constexpr int BadCertificate = 81009;    // the gateway's certificate (or the CA file) was refused
}  // namespace unierr

// A UniVerse dynamic array: attributes separated by char 254, values by 253,
// sub-values by 252. Numbers count from 1. Reading past the end gives "".
class UniDynArray {
public:
    static constexpr char AM = char(254);
    static constexpr char VM = char(253);
    static constexpr char SVM = char(252);

    UniDynArray() = default;
    explicit UniDynArray(QByteArray text) : data(std::move(text)) {}

    // The whole text of attribute n.
    QByteArray Field(int attr) const;
    // Value m of attribute n.
    QByteArray Value(int attr, int val) const;
    // Sets value m of attribute n, adding empty attributes/values as needed.
    void SetValue(int attr, int val, const QByteArray& value);
    // Sets the whole text of attribute n.
    void SetField(int attr, const QByteArray& value);
    // Number of values in attribute n (0 when the attribute is empty or absent).
    int ValueCount(int attr) const;
    // Number of attributes (0 for an empty array).
    int FieldCount() const;
    // The whole text (copy between arrays with b.SetText(a.Text())).
    const QByteArray& Text() const { return data; }
    void SetText(const QByteArray& text) { data = text; }
    bool isEmpty() const { return data.isEmpty(); }

private:
    QByteArray data;
};

class UniSession;
class GatewayLink;

// A host file opened with UniSession::OpenFile.
class UniFile {
public:
    ~UniFile();
    QByteArray RecordId;
    // Reads the record named by RecordId into Record(); a missing record reads as an
    // empty array (Status() is then 1).
    void Read();
    const UniDynArray& Record() const { return record; }
    int Status() const { return status; }

private:
    friend class UniSession;
    UniFile(std::shared_ptr<GatewayLink> link, quint32 handle);
    std::shared_ptr<GatewayLink> link;
    quint32 handle = 0;
    UniDynArray record;
    int status = 0;
};

// A record opened for sequential (block) access with UniSession::OpenSequential.
class UniSequentialFile {
public:
    ~UniSequentialFile();
    // Before ReadBlk: how many bytes to read (0: the gateway's block size). After it:
    // the count delivered.
    int ReadSize = 0;
    QByteArray ReadBlk();
    void WriteBlk(const QByteArray& text);
    // 1 once the end of the record has been reached.
    int Status() const { return status; }
    void CloseSeqFile();

private:
    friend class UniSession;
    UniSequentialFile(std::shared_ptr<GatewayLink> link, quint32 handle);
    std::shared_ptr<GatewayLink> link;
    quint32 handle = 0;
    int status = 0;
    bool closed = false;
};

// A catalogued subroutine call prepared with UniSession::Subroutine.
class UniSubroutine {
public:
    // index from 0
    void SetArg(int index, const QByteArray& value);
    void SetArg(int index, int value);
    void Call();
    QByteArray GetArg(int index) const;
    int argCount() const { return int(args.size()); }

private:
    friend class UniSession;
    UniSubroutine(std::shared_ptr<GatewayLink> link, QByteArray name, int argc);
    std::shared_ptr<GatewayLink> link;
    QByteArray name;
    std::vector<QByteArray> args;
};

// One database session. A new object for each operation; destroying it ends a
// connection that is still open.
class UniSession {
public:
    UniSession();
    ~UniSession();
    UniSession(const UniSession&) = delete;
    UniSession& operator=(const UniSession&) = delete;

    // Set before connecting (read back freely).
    bool ShowConnectDialog = true;
    int DatabaseType = 0;
    QString HostName;     // "host" or "host:port" (see setDefaultGatewayPort)
    QString username;
    QString Password;
    QString AccountPath;
    QString CaFile;       // a site CA file (PEM) trusted besides the system's and gatewayCaFile()

    // Opens the connection; true when connected. On false Error() holds the code.
    bool Connect();
    bool IsActive() const;
    int Error() const { return lastError; }
    void Disconnect();
    // 1 after OpenSequential when the record cannot be opened for writing.
    int Status() const { return status; }

    // nullptr when the file cannot be opened.
    std::unique_ptr<UniFile> OpenFile(const QByteArray& fileName);
    // nullptr when the record cannot be opened. Without the create flag a missing
    // record is not made.
    std::unique_ptr<UniSequentialFile> OpenSequential(const QByteArray& fileName, const QByteArray& recordId,
                                                      bool create);
    std::unique_ptr<UniSubroutine> Subroutine(const QByteArray& name, int argCount);

private:
    std::shared_ptr<GatewayLink> link;
    int lastError = 0;
    int status = 0;
};

// The gateway port used when HostName carries none. Starts from the environment
// variable QORBIN_GATEWAY_PORT, else 31438.
int defaultGatewayPort();
void setDefaultGatewayPort(int port);
// A CA file (PEM) every session trusts besides the system's: starts from the environment
// variable QORBIN_GATEWAY_CA_FILE.
QString gatewayCaFile();
void setGatewayCaFile(const QString& path);
// Allows plain TCP to a gateway on a loopback address ("localhost", 127.0.0.0/8, ::1);
// off by default. Any other host always gets TLS.
void setGatewayPlainOnLoopback(bool on);
bool gatewayUsesTls(const QString& host, bool plainAllowed);
// Time limit of every wait on the gateway, in ms (default 15000).
int gatewayTimeoutMs();
void setGatewayTimeoutMs(int ms);
