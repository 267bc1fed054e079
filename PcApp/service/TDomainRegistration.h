#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

class TUserApi;

// What the registration window sends for a site owner's identity.
struct TRegistrationForm {
    std::string websiteName;
    std::string domain;
    std::string contacts;
    std::string mobile;
    std::string phone;
    std::string companyAddress;
    std::string companyName;
    std::string licenseNum;
    std::string qq;
    std::string expireTime = "1";  // years: "1", "2", "3" or "5"
};

// The registration rules apart from the window: the checks in their order, the request and
// the reading of its answer.
class TDomainRegistration {
public:
    enum class TField { None, WebsiteName, Domain, Contacts, Mobile };
    struct TCheck {
        TField field = TField::None;  // the first required field left empty
        std::string message;          // what to tell the user about it
    };

    static constexpr const char* kSucceeded = "认证信息添加成功！";
    static constexpr const char* kFailed = "认证信息添加失败！";

    // Trims the nine edits in place, then checks the required ones in order.
    static TCheck Validate(TRegistrationForm& form);
    // The "json" field: all members texts, the domain reduced to its registrable domain.
    static std::string RequestJson(const TRegistrationForm& form);
    // JSON true, a non-zero number, a non-empty text, an object or an array.
    static bool IsTrue(const nlohmann::json& result);
    // Sends AddDomain; false for any failure (no login included) or a false result.
    static bool Submit(TUserApi& api, const TRegistrationForm& form);
};
