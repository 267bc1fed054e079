/*
 * Holds the site-registration rules apart from the window: Validate trims the form and reports the
 * first missing required field, RequestJson packs the form into one JSON text, and Submit sends it
 * as the "json" field of AddDomain and reads the result with IsTrue.
 */
#include "service/TDomainRegistration.h"

#include <nlohmann/json.hpp>

#include "common/TextUtils.h"
#include "common/UrlUtils.h"
#include "service/TBaseApi.h"

TDomainRegistration::TCheck TDomainRegistration::Validate(TRegistrationForm& form) {
    for (std::string* edit :
         {&form.websiteName, &form.domain, &form.contacts, &form.mobile, &form.phone,
          &form.companyAddress, &form.companyName, &form.licenseNum, &form.qq}) {
        *edit = Trim(*edit);
    }
    // The order of the checks decides which field is reported: with both the name and the mobile
    // empty, WebsiteName comes back.
    if (form.websiteName.empty()) return {TField::WebsiteName, "请输入显示名！"};
    if (form.domain.empty()) return {TField::Domain, "请输入域名！"};
    if (form.contacts.empty()) return {TField::Contacts, "请输入联系人！"};
    if (form.mobile.empty()) return {TField::Mobile, "请输入手机号！"};
    // Phone, address, company name, licence number and qq may stay empty; an empty TCheck with
    // field None means the form passed.
    return {};
}

std::string TDomainRegistration::RequestJson(const TRegistrationForm& form) {
    // expireTime goes out as text like every other member, and the domain is reduced here, so the
    // window's raw input is never sent.
    nlohmann::json object = {
        {"website_name", form.websiteName},
        {"domain", RegistrableDomain(form.domain)},
        {"contacts", form.contacts},
        {"expire_time", form.expireTime},
        {"mobile", form.mobile},
        {"phone", form.phone},
        {"company_address", form.companyAddress},
        {"company_name", form.companyName},
        {"license_num", form.licenseNum},
        {"qq", form.qq},
    };
    return object.dump();
}

bool TDomainRegistration::IsTrue(const nlohmann::json& result) {
    if (result.is_boolean()) return result.get<bool>();
    // Any non-zero number counts as true: 0.5 is true, while 0 and 0.0 are false; null falls
    // through to false.
    if (result.is_number()) return result.get<double>() != 0.0;
    if (result.is_string()) return !result.get<std::string>().empty();
    return result.is_object() || result.is_array();
}

bool TDomainRegistration::Submit(TUserApi& api, const TRegistrationForm& form) {
    try {
        // A ServiceError, whether from a missing token, the transport or a code other than
        // "00000", becomes false; other exceptions pass through.
        return IsTrue(api.Call("GeneralApi", "AddDomain", {{"json", RequestJson(form)}}));
    } catch (const ServiceError&) {
        return false;
    }
}
