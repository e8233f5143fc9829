// Real-name certification, asked by the Java side: whether the player's identity is certified,
// and the submission of a name and identity-card number. Both are blocking HTTPS requests to the
// real-name service; the answer is "0" when nothing usable came back, else the certified age,
// followed by "#" and the "change" value when the service sent one.
#pragma once
#include <string>

namespace zelto {

class Certification {
public:
    static std::string normalData();   // "prjid=..&appid=..&imei=..&lsn=..&mac=.."
    static std::string check();
    static std::string certification(std::string name, std::string cardid);
    static std::string parseData(const std::string& reply);
};

}  // namespace zelto
