/*
 * Opens links on the device and gives access to its clipboard. OpenURL fills the placeholders
 * first and then, if asked, passes the text through NormalizeAbsoluteUri, which rebuilds it piece
 * by piece or rejects it, in which case nothing is opened. The store review link takes the same
 * path without normalising. The clipboard helper is separate and fetches its access object on
 * first use.
 */
#include "services/URLUtilities.h"

#include "foundation/Log.h"

#include <algorithm>
#include <stdexcept>

namespace Modules {

namespace {

// The search resumes after the inserted text, so a value that contains `from` is not replaced
// again. `from` must not be empty: it would match at every position and the loop would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

// These tests cover ASCII only and do not depend on the locale; bytes of 0x80 and above fail all
// of them.
bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsUnreserved(char c) { return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool IsReserved(char c) { return std::string_view(":/?#[]@!$&'()*+,;=").find(c) != std::string_view::npos; }

// Reserved characters stay because they separate the parts of a URL. Valid escapes stay too, so
// "%20" is not escaped twice, while the lone sign in "100%" becomes "100%25".
void AppendEscaped(std::string& out, std::string_view text) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsUnreserved(c) || IsReserved(c)) {
            out += c;
        } else if (c == '%' && i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2])) {
            out += c;  // already an escape
        } else {
            // A plain char may be signed; without the cast a byte such as 0xC3 could give a
            // negative index. Multi-byte characters are escaped byte by byte, so UTF-8 "é" gives
            // "%C3%A9".
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += Digits[byte >> 4];
            out += Digits[byte & 0x0F];
        }
    }
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

// Values go in unescaped; escaping is left to the normalising step in OpenURL.
std::string URLUtilities::FillPlaceholders(std::string_view url) const {
    std::string text(url);
    ReplaceAll(text, "$PID$", std::to_string(_playerState.Player().Id));
    ReplaceAll(text, "$DEVICE$", _device.DeviceModel());
    ReplaceAll(text, "$OS_VERSION$", _device.OperatingSystem());
    ReplaceAll(text, "$APP_VERSION$", _device.AppVersion());
    return text;
}

void URLUtilities::OpenURL(std::string_view url, bool isUrlEncode) {
    std::string text = FillPlaceholders(url);
    if (isUrlEncode) {
        auto normalized = NormalizeAbsoluteUri(text);
        if (!normalized) {
            Common::Log::Error("URLUtilities: not an absolute URI, nothing opened");
            return;
        }
        text = std::move(*normalized);
    }
    _device.OpenURL(text);
}

std::optional<std::string> URLUtilities::NormalizeAbsoluteUri(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);

    const std::size_t colon = text.find(':');
    // A colon was found if the last test is reached, so text is not empty and text[0] exists.
    if (colon == std::string_view::npos || colon == 0 || !IsAlpha(text[0])) {
        return std::nullopt;
    }
    std::string out;
    for (char c : text.substr(0, colon)) {
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') {
            return std::nullopt;
        }
        out += Lower(c);
    }
    out += ':';
    std::string_view rest = text.substr(colon + 1);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        // With no delimiter the search gives npos, which is cut to the size so that remove_prefix
        // stays in range.
        const std::size_t end = std::min(rest.find_first_of("/?#"), rest.size());
        std::string_view authority = rest.substr(0, end);
        rest.remove_prefix(end);
        // Host between an optional "user@" and an optional ":port".
        const std::size_t at = authority.rfind('@');
        // The "@" stays with the user part, and splitting at the last one keeps it out of the
        // host.
        const std::string_view userInfo = at == std::string_view::npos ? std::string_view() : authority.substr(0, at + 1);
        std::string_view hostPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
        std::string_view host = hostPort;
        std::string_view port;
        // A bracketed host such as "[::1]:80" has colons of its own, so it is not split; its port
        // stays in `host` and passes through the character check below.
        if (!hostPort.starts_with('[')) {
            const std::size_t portColon = hostPort.rfind(':');
            if (portColon != std::string_view::npos) {
                host = hostPort.substr(0, portColon);
                port = hostPort.substr(portColon);
                for (char c : port.substr(1)) {
                    if (!IsDigit(c)) return std::nullopt;
                }
            }
        }
        if (host.empty()) {
            return std::nullopt;
        }
        out += "//";
        AppendEscaped(out, userInfo);
        for (char c : host) {
            if (!IsUnreserved(c) && c != '%' && c != '[' && c != ']' && c != ':') {
                return std::nullopt;  // a host cannot hold it, escaped or not
            }
            out += Lower(c);
        }
        out += port;
    }
    // Holds the path, query and fragment, or everything after the scheme when there is no "//", as
    // in "mailto:".
    AppendEscaped(out, rest);
    return out;
}

void StoreReviewRequester::Request() {
    std::string link(StoreLinkFormat);
    ReplaceAll(link, "{0}", _device.AppIdentifier());
    // With false the link is not normalised, though OpenURL still looks for placeholders in it.
    _urls.OpenURL(link, false);
}

// Only a non-null access is kept, so after a failure the next call asks the device again.
Platform::Device::IClipboard& ClipboardHelper::Access() {
    if (m_systemCopyBufferProperty == nullptr) {
        m_systemCopyBufferProperty = _device.Clipboard();
    }
    if (m_systemCopyBufferProperty == nullptr) {
        throw std::runtime_error("ClipboardHelper: the clipboard access is missing");
    }
    return *m_systemCopyBufferProperty;
}

std::string ClipboardHelper::clipBoard() { return Access().Text(); }

void ClipboardHelper::SetclipBoard(std::string_view text) { Access().SetText(text); }

}  // namespace Modules
