// Demonstration products: pain and fever, heart and circulation, metabolism, allergy.
// General reference-book wording only; not for clinical use.

#include "demo_catalogue.h"

namespace velmora::tool {

namespace {
// Shared by the plain and sustained-release ibuprofen products, so both monographs carry the same
// indications through properties; editing a text here changes both.
const char kIbuprofenIndications[] =
    "用于缓解轻至中度疼痛,如头痛、关节痛、牙痛、肌肉痛、神经痛、痛经,也用于普通感冒或流行性感冒引起的发热。";
const char kIbuprofenContra[] =
    "对本品及其他非甾体抗炎药过敏者、活动性消化道溃疡或出血者、严重心肾功能不全者及妊娠后期妇女禁用。";
// Section texts are stored exactly as written; InsertForm adds text only to 成份 and to the price.
const char kIbuprofenCaution[] =
    "本品为对症治疗药,用于止痛不超过5天,用于解热不超过3天;不能同时服用其他含解热镇痛成份的药品。";
// Stored in the 不良反应 section of every form of both ibuprofen products.
const char kIbuprofenAdverse[] = "少数患者可出现恶心、呕吐、胃烧灼感、轻度消化不良,偶见头痛、嗜睡、皮疹及消化道出血。";
const char kIbuprofenInteract[] = "与其他解热镇痛抗炎药同用可增加胃肠道不良反应;可增强抗凝药的作用,并可降低降压药的效果。";
// 理化特性 is the last of the eleven section values in InsertForm's order.
const char kIbuprofenProps[] = "白色结晶性粉末;稍有特异臭。在乙醇中易溶,在水中几乎不溶。";

// Shared by plain and enteric-coated aspirin. Their indications differ, so those are written
// inline in each entry.
const char kAspirinContra[] = "对本品过敏者、活动性溃疡病或其他原因引起的消化道出血者、血友病或血小板减少症患者禁用。";
const char kAspirinCaution[] = "手术前应暂停使用;哮喘、痛风及肝肾功能减退者慎用;儿童患病毒性感染时慎用。";
const char kAspirinAdverse[] = "较常见恶心、呕吐、上腹部不适,长期使用可致胃肠道出血,偶见过敏反应。";
const char kAspirinInteract[] = "与抗凝药、溶栓药合用可增加出血风险;与其他非甾体抗炎药合用增加胃肠道反应。";
// Both aspirin entries point at this one string, so their properties sections are identical.
const char kAspirinProps[] = "白色结晶或结晶性粉末;无臭或微带醋酸臭。遇湿气即缓缓水解。";

// Shared by atorvastatin and simvastatin. Each keeps its own indications, contraindications and
// properties inline.
const char kStatinCaution[] = "用药前后应定期检查肝功能及血脂;出现不明原因的肌痛、肌无力时应及时就医。";
const char kStatinAdverse[] = "可见腹痛、便秘、胃肠胀气、头痛,偶见肝酶升高及肌痛,罕见横纹肌溶解。";
// Used as the 药物相互作用 section of both statin products.
const char kStatinInteract[] = "与贝特类、烟酸、大环内酯类抗生素或唑类抗真菌药合用可增加肌病风险;避免大量饮用西柚汁。";

// Shared by loratadine and cetirizine; their other sections are written inline.
const char kAntihistamineCaution[] = "严重肝肾功能不全者应减量;服药期间驾驶车辆或操作机器者应注意。";
} // namespace

// Built once on the first call and returned by reference. InsertDemoCatalogue writes this list
// after the anti-infective one. Fields are positional in DemoProduct order: trade name, common
// name, English names, Chinese kinds, English kinds, maker, agents, ingredient, the six section
// texts, then forms. A form's 成份 is mark + ingredient + its strength, and its price gets "(演示价格)"
// appended, e.g. "每盒约6元" becomes "每盒约6元(演示价格)".
const std::vector<DemoProduct> &DemoProductsChronic()
{
    // Thirteen products with eighteen forms, so this list adds 13 to the returned count and 18
    // DosageStyle rows. Two pairs share a common name (布洛芬, 阿司匹林), so each pair gets one
    // CommonNames row through the ValueIds cache. A maker named by several products, such as the
    // one behind both the first ibuprofen and atorvastatin, gets one Manufacturer row. Captopril
    // lists kAgentNew, so one product links an agent whose contact fields are all Null.
    static const std::vector<DemoProduct> products = {
        {"布洛芬", "布洛芬", {"Ibuprofen"},
         {"非甾体抗炎药", "解热镇痛药"}, {"Nonsteroidal Anti-inflammatory Drugs (NSAIDs)", "Analgesics"},
         "示例制药股份有限公司(演示)", {kAgentKangda, kAgentAnhe},
         "本品主要成份为布洛芬,为非甾体抗炎药。",
         kIbuprofenIndications, kIbuprofenContra, kIbuprofenCaution, kIbuprofenAdverse,
         kIbuprofenInteract, kIbuprofenProps,
         {{"片剂", "每片含布洛芬0.2g。",
           "口服。成人一次0.2~0.4g,若持续疼痛或发热,可间隔4~6小时重复用药,24小时不超过4次。",
           "铝塑泡罩包装,每盒24片。", "每盒约6元", kStoreDry},
          {"混悬液", "每1ml含布洛芬20mg。",
           "口服,用前摇匀。儿童按年龄或体重量取,若持续发热可间隔4~6小时重复,24小时不超过4次。",
           "塑料瓶装,每瓶100ml,附量杯。", "每瓶约15元", kStoreCool}}},

        {"布洛芬缓释", "布洛芬", {"Ibuprofen Sustained Release", "Ibuprofen SR"},
         {"非甾体抗炎药"}, {"Nonsteroidal Anti-inflammatory Drugs (NSAIDs)"},
         "演示药业集团有限公司(演示)", {kAgentHuaxin},
         "本品主要成份为布洛芬,采用缓释工艺。",
         kIbuprofenIndications, kIbuprofenContra, kIbuprofenCaution, kIbuprofenAdverse,
         kIbuprofenInteract, kIbuprofenProps,
         {{"缓释胶囊", "每粒含布洛芬0.3g。",
           "口服,整粒吞服。成人一次0.3g,一日2次(早晚各一次)。",
           "铝塑泡罩包装,每盒20粒。", "每盒约12元", kStoreDry}}},

        {"对乙酰氨基酚", "对乙酰氨基酚", {"Paracetamol", "Acetaminophen"},
         {"解热镇痛药"}, {"Analgesics", "Antipyretics"},
         "华康示例制药厂(演示)", {kAgentKangda, kAgentJimin},
         "本品主要成份为对乙酰氨基酚。",
         "用于普通感冒或流行性感冒引起的发热,也用于缓解轻至中度疼痛,如头痛、关节痛、偏头痛、牙痛、肌肉痛。",
         "对本品过敏者及严重肝肾功能不全者禁用。",
         "用于解热连续使用不超过3天,用于止痛不超过5天;服药期间不得饮酒;不能同时服用其他含本成份的药品。",
         "偶见皮疹、荨麻疹、药热及粒细胞减少;长期大量用药可致肝肾功能异常。",
         "与其他解热镇痛药同用可增加肾毒性;长期大量与抗凝药合用可增强抗凝作用。",
         "白色结晶或结晶性粉末;无臭,味微苦。在热水或乙醇中易溶。",
         {{"片剂", "每片含对乙酰氨基酚0.5g。",
           "口服。成人一次0.5g,若持续发热或疼痛可间隔4~6小时重复,24小时不超过4次。",
           "铝塑泡罩包装,每盒12片。", "每盒约4元", kStoreDry},
          {"口服溶液", "每1ml含对乙酰氨基酚32mg。",
           "口服。儿童按年龄或体重量取,若持续发热可间隔4~6小时重复,24小时不超过4次。",
           "塑料瓶装,每瓶100ml。", "每瓶约10元", kStoreCool}}},

        {"阿司匹林", "阿司匹林", {"Aspirin", "Acetylsalicylic Acid"},
         {"解热镇痛药", "非甾体抗炎药"}, {"Analgesics", "Nonsteroidal Anti-inflammatory Drugs (NSAIDs)"},
         "青山演示制药有限公司(演示)", {kAgentJimin},
         "本品主要成份为阿司匹林(乙酰水杨酸)。",
         "用于普通感冒或流行性感冒引起的发热,也用于缓解轻至中度疼痛,如头痛、关节痛、牙痛、肌肉痛。",
         kAspirinContra, kAspirinCaution, kAspirinAdverse, kAspirinInteract, kAspirinProps,
         {{"片剂", "每片含阿司匹林0.3g。",
           "口服。成人一次0.3~0.6g,若持续发热或疼痛可间隔4~6小时重复,24小时不超过4次。",
           "塑料瓶装,每瓶100片。", "每瓶约5元", kStoreDry}}},

        {"阿司匹林肠溶", "阿司匹林", {"Aspirin Enteric-coated"},
         {"抗血小板药"}, {"Anticoagulants, Antiplatelets & Fibrinolytics (Thrombolytics)"},
         "示例制药股份有限公司(演示)", {kAgentKangda, kAgentYuanhang},
         "本品主要成份为阿司匹林,肠溶包衣。",
         "用于降低心肌梗死、脑卒中等心脑血管事件的风险,以及预防术后血栓形成等。",
         kAspirinContra, kAspirinCaution, kAspirinAdverse, kAspirinInteract, kAspirinProps,
         {{"肠溶片", "每片含阿司匹林100mg。",
           "口服,宜餐前整片吞服,不可掰开或嚼碎。一次100mg,一日1次,或遵医嘱。",
           "铝塑泡罩包装,每盒30片。", "每盒约15元", kStoreDry}}},

        {"二甲双胍", "盐酸二甲双胍", {"Metformin", "Metformin Hydrochloride"},
         {"口服降糖药"}, {"Antidiabetic Agents"},
         "东方样例药业有限公司(演示)", {kAgentAnhe, kAgentYuanhang},
         "本品主要成份为盐酸二甲双胍,为双胍类降血糖药。",
         "用于单纯饮食控制及体育锻炼治疗无效的2型糖尿病,可单用或与其他降糖药联合使用。",
         "肾功能明显减退者、严重感染或外伤、酮症酸中毒、心力衰竭及缺氧状态者禁用。",
         "用药期间应定期监测血糖及肾功能;接受含碘造影剂检查前后应暂停用药;避免饮酒。",
         "常见恶心、腹泻、腹胀、口中金属味,多在用药初期出现;罕见乳酸性酸中毒。",
         "含碘造影剂、乙醇可增加乳酸性酸中毒风险;与胰岛素或磺脲类合用可致低血糖。",
         "白色结晶或结晶性粉末;无臭。在水中易溶,在乙醇中微溶。",
         {{"片剂", "每片含盐酸二甲双胍0.25g。",
           "口服,随餐或餐后服用。起始一次0.25g,一日2~3次,根据血糖逐渐调整,或遵医嘱。",
           "铝塑泡罩包装,每盒48片。", "每盒约8元", kStoreDry},
          {"缓释片", "每片含盐酸二甲双胍0.5g。",
           "口服,晚餐时整片吞服。起始一次0.5g,一日1次,根据血糖调整,或遵医嘱。",
           "铝塑泡罩包装,每盒30片。", "每盒约20元", kStoreDry}}},

        {"硝苯地平", "硝苯地平", {"Nifedipine"},
         {"钙通道阻滞剂", "抗高血压药"}, {"Calcium Antagonists", "Antihypertensives"},
         "样例生物制药有限公司(演示)", {kAgentHuaxin},
         "本品主要成份为硝苯地平,为二氢吡啶类钙通道阻滞剂。",
         "用于高血压及各种类型心绞痛的治疗。",
         "对本品过敏者、心源性休克患者禁用。",
         "低血压患者慎用;用药初期或调整剂量时应监测血压;缓控释制剂应整片吞服。",
         "常见面部潮红、头痛、头晕、踝部水肿、心悸,偶见低血压及牙龈增生。",
         "与其他降压药合用可增强降压作用;西咪替丁可使本品血药浓度升高;避免与西柚汁同服。",
         "黄色结晶性粉末;无臭。遇光不稳定,在水中几乎不溶。",
         {{"缓释片", "每片含硝苯地平20mg。",
           "口服,整片吞服。一次20mg,一日2次,或遵医嘱。",
           "铝塑泡罩包装,每盒30片。", "每盒约12元", kStoreCool},
          {"控释片", "每片含硝苯地平30mg。",
           "口服,整片吞服。一次30mg,一日1次,或遵医嘱。",
           "铝塑泡罩包装,每盒7片。", "每盒约30元", kStoreCool}}},

        {"氨氯地平", "苯磺酸氨氯地平", {"Amlodipine", "Amlodipine Besylate"},
         {"钙通道阻滞剂", "抗高血压药"}, {"Calcium Antagonists", "Antihypertensives"},
         "演示药业集团有限公司(演示)", {kAgentHuaxin, kAgentAnhe},
         "本品主要成份为苯磺酸氨氯地平,为长效二氢吡啶类钙通道阻滞剂。",
         "用于高血压及慢性稳定型心绞痛、血管痉挛性心绞痛的治疗。",
         "对二氢吡啶类药物过敏者禁用。",
         "肝功能受损者应从小剂量开始;严重主动脉瓣狭窄患者慎用。",
         "常见头痛、水肿、疲劳、面部潮红、心悸、头晕。",
         "与其他降压药合用可增强降压作用;强效CYP3A4抑制剂可使其血药浓度升高。",
         "白色或类白色粉末;在甲醇中易溶,在水中微溶。",
         {{"片剂", "每片含氨氯地平5mg(以苯磺酸盐计)。",
           "口服。起始一次5mg,一日1次,最大不超过10mg,或遵医嘱。",
           "铝塑泡罩包装,每盒7片。", "每盒约25元", kStoreDry}}},

        {"卡托普利", "卡托普利", {"Captopril"},
         {"抗高血压药"}, {"Antihypertensives", "ACE Inhibitors"},
         "青山演示制药有限公司(演示)", {kAgentJimin, kAgentNew},
         "本品主要成份为卡托普利,为血管紧张素转换酶抑制剂。",
         "用于高血压,也可用于心力衰竭的辅助治疗。",
         "对本品或其他血管紧张素转换酶抑制剂过敏者、曾发生血管神经性水肿者及孕妇禁用。",
         "肾功能不全者应减量并监测肾功能及血钾;宜在餐前1小时服用。",
         "常见干咳、皮疹、味觉迟钝,偶见低血压、血管神经性水肿及高钾血症。",
         "与保钾利尿剂或补钾剂合用可致高血钾;非甾体抗炎药可减弱其降压作用。",
         "白色或类白色结晶性粉末;有类似蒜的特臭。在水中溶解。",
         {{"片剂", "每片含卡托普利25mg。",
           "口服,餐前1小时服用。起始一次12.5mg,一日2~3次,按需逐渐调整,或遵医嘱。",
           "塑料瓶装,每瓶100片。", "每瓶约6元", kStoreDry}}},

        {"阿托伐他汀", "阿托伐他汀钙", {"Atorvastatin", "Atorvastatin Calcium"},
         {"调血脂药"}, {"Dyslipidaemic Agents"},
         "示例制药股份有限公司(演示)", {kAgentKangda, kAgentYuanhang},
         "本品主要成份为阿托伐他汀钙,为HMG-CoA还原酶抑制剂。",
         "用于原发性高胆固醇血症、混合型高脂血症,以及冠心病等心血管风险较高者的血脂管理。",
         "活动性肝病或不明原因血清转氨酶持续升高者、孕妇及哺乳期妇女禁用。",
         kStatinCaution, kStatinAdverse, kStatinInteract,
         "白色或类白色粉末;在甲醇中易溶,在水中极微溶解。",
         {{"片剂", "每片含阿托伐他汀20mg(以阿托伐他汀计)。",
           "口服,一日1次,可在一天中任何时间服用。常用起始剂量10~20mg,或遵医嘱。",
           "铝塑泡罩包装,每盒7片。", "每盒约35元", kStoreDry}}},

        {"辛伐他汀", "辛伐他汀", {"Simvastatin"},
         {"调血脂药"}, {"Dyslipidaemic Agents"},
         "东方样例药业有限公司(演示)", {kAgentAnhe},
         "本品主要成份为辛伐他汀,为HMG-CoA还原酶抑制剂。",
         "用于高胆固醇血症及冠心病患者降低血清胆固醇。",
         "对本品过敏者、活动性肝病患者、孕妇及哺乳期妇女禁用。",
         kStatinCaution, kStatinAdverse, kStatinInteract,
         "白色或类白色结晶性粉末;在乙醇中易溶,在水中不溶。",
         {{"片剂", "每片含辛伐他汀20mg。",
           "口服,晚间一次服用。常用起始剂量一次10~20mg,或遵医嘱。",
           "铝塑泡罩包装,每盒14片。", "每盒约18元", kStoreDry}}},

        {"氯雷他定", "氯雷他定", {"Loratadine"},
         {"抗组胺药"}, {"Antihistamines & Antiallergics"},
         "华康示例制药厂(演示)", {kAgentHuaxin, kAgentJimin},
         "本品主要成份为氯雷他定,为长效三环类抗组胺药。",
         "用于缓解过敏性鼻炎的喷嚏、流涕、鼻痒、眼痒,以及慢性荨麻疹等过敏性皮肤病的症状。",
         "对本品过敏者禁用。",
         kAntihistamineCaution,
         "常见乏力、头痛、嗜睡、口干,偶见胃肠道不适及皮疹。",
         "与酮康唑、红霉素等抑制肝药酶的药物合用可使本品血药浓度升高。",
         "白色或类白色结晶性粉末;无臭。在甲醇中易溶,在水中几乎不溶。",
         {{"片剂", "每片含氯雷他定10mg。",
           "口服。成人及12岁以上儿童一次10mg,一日1次。",
           "铝塑泡罩包装,每盒6片。", "每盒约15元", kStoreDry},
          {"糖浆剂", "每1ml含氯雷他定1mg。",
           "口服。2~12岁儿童按体重服用,一日1次,或遵医嘱。",
           "玻璃瓶装,每瓶60ml。", "每瓶约20元", kStoreCool}}},

        {"西替利嗪", "盐酸西替利嗪", {"Cetirizine", "Cetirizine Hydrochloride"},
         {"抗组胺药"}, {"Antihistamines & Antiallergics"},
         "样例生物制药有限公司(演示)", {kAgentYuanhang},
         "本品主要成份为盐酸西替利嗪,为选择性H1受体拮抗剂。",
         "用于季节性或常年性过敏性鼻炎、过敏性结膜炎及荨麻疹等过敏反应引起的瘙痒。",
         "对本品过敏者及严重肾功能损害者禁用。",
         kAntihistamineCaution,
         "偶见嗜睡、头痛、头晕、口干及胃肠道不适。",
         "与中枢神经抑制药或乙醇同用可能加重嗜睡。",
         "白色或类白色粉末;无臭。在水中易溶。",
         {{"片剂", "每片含盐酸西替利嗪10mg。",
           "口服。成人一次10mg,一日1次;如出现不良反应,可改为早晚各5mg。",
           "铝塑泡罩包装,每盒12片。", "每盒约16元", kStoreDry}}},
    };
    // Agents are named through the kAgent constants rather than literal text, so a mistyped agent
    // fails to compile instead of throwing at insert time.
    return products;
}

} // namespace velmora::tool
