#pragma once
// Who makes the program and how to reach them: shown and linked in the About box.

namespace velmora::maker {

inline constexpr char kMakerName[] = "Qorvin 软件工作室";
inline constexpr char kHomePage[] = "https://www.qorvin.example.org/";
inline constexpr char kAuthorName[] = "林知远";
inline constexpr char kAuthorMail[] = "lin.zhiyuan@qorvin.example.org";

} // namespace velmora::maker
