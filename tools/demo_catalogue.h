#pragma once
// The demonstration catalogue that `velmora-db create --demo` writes: well-known
// drugs with invented makers and agents, every monograph marked as demo data.

#include "db/engine.h"

#include <vector>

namespace velmora::tool {

// Every 成份 text starts with this mark.
extern const char kDemoMark[];

// The invented agent companies.
extern const char kAgentKangda[], kAgentHuaxin[], kAgentAnhe[], kAgentJimin[], kAgentYuanhang[];
extern const char kAgentNew[]; // stored with its name only, all contacts Null

// Common storage texts.
extern const char kStoreDry[], kStoreCool[], kStoreInjection[];

struct DemoForm {
    const char *name;        // 剂型
    const char *composition; // form-specific part of 成份 (strength, excipients)
    const char *usage;       // 用量用法
    const char *packaging;   // 包装
    const char *price;       // 价格
    const char *storage;     // 储藏
};

struct DemoProduct {
    const char *tradeName;
    const char *commonName;
    std::vector<const char *> englishNames;
    std::vector<const char *> kindsChinese;
    std::vector<const char *> kindsEnglish;
    const char *manufacturer;
    std::vector<const char *> agents; // names from DemoAgents()
    const char *ingredient;           // product part of 成份
    const char *indications;          // 适应症
    const char *contraindications;    // 禁忌
    const char *precautions;          // 注意事项
    const char *adverseReactions;     // 不良反应
    const char *interactions;         // 药物相互作用
    const char *properties;           // 理化特性
    std::vector<DemoForm> forms;
};

struct DemoAgent {
    const char *name;
    const char *contact; // 业务代理; nullptr stores Null, as do the others
    const char *address;
    const char *phone;
    const char *pager;
    const char *mobile;
};

const std::vector<DemoAgent> &DemoAgents();
const std::vector<DemoProduct> &DemoProductsAntiInfective(); // anti-infectives, gut, vitamins
const std::vector<DemoProduct> &DemoProductsChronic();       // pain, heart, metabolism, allergy

// Writes the whole catalogue into an empty schema; returns the number of
// products. Runs in the caller's transaction.
int InsertDemoCatalogue(Database &db);

} // namespace velmora::tool
