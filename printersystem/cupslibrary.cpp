// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "printersystem/cupslibrary.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>

namespace zanomi {

namespace {

template<typename Function>
bool resolve(void *library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

bool exists(const QByteArray &path)
{
    struct stat status = {};
    return ::stat(path.constData(), &status) == 0;
}

// Whether something listens on this machine's IPP port, as the client library would try it
// (every address of "localhost").
bool localIppPortTakesConnections()
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *addresses = nullptr;
    if (::getaddrinfo("localhost", "631", &hints, &addresses) != 0)
        return true; // cannot tell
    bool taken = false;
    for (const addrinfo *address = addresses; address && !taken; address = address->ai_next) {
        const int socket = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (socket < 0) {
            taken = errno != EAFNOSUPPORT; // no IPv6 here, or cannot tell
            continue;
        }
        // A loopback connection is taken or refused at once.
        const bool refused = ::connect(socket, address->ai_addr, address->ai_addrlen) != 0
            && (errno == ECONNREFUSED || errno == ENETUNREACH || errno == EHOSTUNREACH || errno == EADDRNOTAVAIL);
        taken = !refused;
        ::close(socket);
    }
    ::freeaddrinfo(addresses);
    return taken;
}

// False only when no scheduler can possibly answer: the client library would look for one
// named in CUPS_SERVER, or in client.conf (the user's, or the one in CUPS_SERVERROOT or
// /etc/cups), then at its local socket, then on localhost's IPP port (IPP_PORT, else 631).
// With none of them there, as on a machine without CUPS, there is no printer, and the client
// library with the dozen libraries it brings need not be loaded at all.
bool printerSystemMayAnswer()
{
    for (const char *variable : {"CUPS_SERVER", "CUPS_SERVERROOT", "IPP_PORT"}) {
        if (std::getenv(variable))
            return true;
    }
    const QByteArray home = QFile::encodeName(QDir::homePath());
    for (const QByteArray &path : {home + "/.cups/client.conf", QByteArray("/etc/cups/client.conf"),
                                   QByteArray("/run/cups/cups.sock"), QByteArray("/var/run/cups/cups.sock")}) {
        if (exists(path))
            return true;
    }
    return localIppPortTakesConnections();
}

const CupsLibrary *resolveAll(void *library)
{
    static CupsLibrary cups;
    const bool complete = resolve(library, "cupsServer", cups.server)
                          && resolve(library, "cupsSetServer", cups.setServer)
                          && resolve(library, "ippPort", cups.port)
                          && resolve(library, "ippSetPort", cups.setPort)
                          && resolve(library, "cupsEncryption", cups.encryption)
                          && resolve(library, "cupsUser", cups.user)
                          && resolve(library, "httpConnect2", cups.connect)
                          && resolve(library, "httpSetTimeout", cups.setTimeout)
                          && resolve(library, "httpGetFd", cups.socketOf)
                          && resolve(library, "httpClose", cups.close)
                          && resolve(library, "httpReconnect2", cups.reconnect)
                          && resolve(library, "httpClearFields", cups.clearFields)
                          && resolve(library, "httpSetField", cups.setField)
                          && resolve(library, "httpGetField", cups.getField)
                          && resolve(library, "httpSetLength", cups.setLength)
                          && resolve(library, "httpPost", cups.post)
                          && resolve(library, "httpGet", cups.get)
                          && resolve(library, "httpUpdate", cups.update)
                          && resolve(library, "httpRead2", cups.read)
                          && resolve(library, "httpWrite2", cups.write)
                          && resolve(library, "httpFlush", cups.flush)
                          && resolve(library, "httpGetState", cups.state)
                          && resolve(library, "httpIsEncrypted", cups.isEncrypted)
                          && resolve(library, "cupsSetPasswordCB2", cups.setPasswordCallback)
                          && resolve(library, "cupsDoAuthentication", cups.doAuthentication)
                          && resolve(library, "httpGetAuthString", cups.authString)
                          && resolve(library, "httpAssembleURIf", cups.assembleUri)
                          && resolve(library, "httpError", cups.httpError)
                          && resolve(library, "httpStatus", cups.httpStatusText)
                          && resolve(library, "cupsLastError", cups.lastError)
                          && resolve(library, "cupsLastErrorString", cups.lastErrorString)
                          && resolve(library, "cupsWriteRequestData", cups.writeRequestData)
                          && resolve(library, "cupsTempFd", cups.tempFd)
                          && resolve(library, "ippNewRequest", cups.ippNewRequest)
                          && resolve(library, "ippDelete", cups.ippDelete)
                          && resolve(library, "ippNew", cups.ippNew)
                          && resolve(library, "ippReadIO", cups.ippReadIO)
                          && resolve(library, "ippWrite", cups.ippWrite)
                          && resolve(library, "ippSetState", cups.ippSetState)
                          && resolve(library, "ippLength", cups.ippLength)
                          && resolve(library, "ippAddString", cups.ippAddString)
                          && resolve(library, "ippAddStrings", cups.ippAddStrings)
                          && resolve(library, "ippAddInteger", cups.ippAddInteger)
                          && resolve(library, "ippAddBoolean", cups.ippAddBoolean)
                          && resolve(library, "ippFindAttribute", cups.ippFindAttribute)
                          && resolve(library, "ippFirstAttribute", cups.ippFirstAttribute)
                          && resolve(library, "ippNextAttribute", cups.ippNextAttribute)
                          && resolve(library, "ippGetName", cups.ippGetName)
                          && resolve(library, "ippGetGroupTag", cups.ippGetGroupTag)
                          && resolve(library, "ippGetValueTag", cups.ippGetValueTag)
                          && resolve(library, "ippGetString", cups.ippGetString)
                          && resolve(library, "ippGetInteger", cups.ippGetInteger)
                          && resolve(library, "ippGetBoolean", cups.ippGetBoolean)
                          && resolve(library, "ippGetCount", cups.ippGetCount)
                          && resolve(library, "ippGetStatusCode", cups.ippGetStatusCode)
                          && resolve(library, "ippErrorString", cups.ippErrorString)
                          && resolve(library, "cupsParseOptions", cups.parseOptions)
                          && resolve(library, "cupsAddOption", cups.addOption)
                          && resolve(library, "cupsEncodeOptions2", cups.encodeOptions)
                          && resolve(library, "cupsFreeOptions", cups.freeOptions)
                          && resolve(library, "ppdOpenFile", cups.ppdOpenFile)
                          && resolve(library, "ppdClose", cups.ppdClose)
                          && resolve(library, "ppdMarkDefaults", cups.ppdMarkDefaults)
                          && resolve(library, "cupsMarkOptions", cups.markOptions)
                          && resolve(library, "ppdLocalize", cups.ppdLocalize)
                          && resolve(library, "ppdFindOption", cups.ppdFindOption)
                          && resolve(library, "ppdPageSize", cups.ppdPageSize);
    return complete ? &cups : nullptr;
}

} // namespace

const CupsLibrary *cupsLibrary()
{
    static std::mutex mutex;
    static const CupsLibrary *loaded = nullptr;
    const std::lock_guard lock(mutex);
    if (loaded)
        return loaded;
    // The soname the program is built against. Where the library is in the process already
    // (the window prints through it), it is used as it is, whatever it was told.
    void *library = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!library) {
        if (!printerSystemMayAnswer())
            return nullptr;
        library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
    }
    // The library stays for the life of the process, like a linked one.
    loaded = resolveAll(library);
    return loaded;
}

} // namespace zanomi
