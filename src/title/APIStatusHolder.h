#pragma once
// Where a login reply waits until the title's next frame picks it up: one record per login kind,
// cleared when its login starts and finished by the login's callback.

#include "platform/http/HttpClient.h"
#include "schema/PlayerAccount.h"

#include <optional>
#include <string>

namespace Modules::Title {

template <class T>
class APIStatus {
public:
    bool Finished = false;
    std::optional<T> Data;
    std::optional<std::string> ExStatusCode;
    Platform::Http::RequestState States = Platform::Http::RequestState::Initial;
    std::optional<Platform::Http::HttpResponse> Response;

    // The other fields keep their values.
    void Clear() {
        Finished = false;
        Data.reset();
    }
    void Finish(Platform::Http::RequestState states, const Platform::Http::HttpResponse* response, const T* data,
                std::optional<std::string> exStatusCode) {
        States = states;
        if (response) Response = *response;
        else Response.reset();
        if (data) Data = *data;
        else Data.reset();
        ExStatusCode = std::move(exStatusCode);
        Finished = true;
    }
};

class APIStatusHolder {
public:
    class LoginState : public APIStatus<Zorvane::JsonSchema::PlayerLoginResponse> {};
    class LoginByOsIdState : public APIStatus<Zorvane::JsonSchema::PlayerLoginByOsIdResponse> {};
    class LoginByTransferCode : public APIStatus<Zorvane::JsonSchema::PlayerLoginByTransferCodeResponse> {};
    class PlayerCreate : public APIStatus<Zorvane::JsonSchema::PlayerCreateResponse> {};

    LoginState _LoginState;
    LoginByOsIdState _LoginByOsIdState;
    LoginByTransferCode _LoginByTransferCodeState;
    PlayerCreate _PlayerCreateState;
};

}  // namespace Modules::Title
