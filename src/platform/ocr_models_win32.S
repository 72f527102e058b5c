// The recogniser's two models, carried in the Windows exe as read-only
// data. CMake names the folder of the files for the assembler (-Wa,-I).
// Each model is a symbol for its first byte and a 64-bit count of its bytes.

        .section .rdata,"dr"

        .balign 16
        .globl tieba_ocr_model_chi_sim
tieba_ocr_model_chi_sim:
        .incbin "chi_sim.traineddata"
tieba_ocr_model_chi_sim_end:

        .balign 16
        .globl tieba_ocr_model_eng
tieba_ocr_model_eng:
        .incbin "eng.traineddata"
tieba_ocr_model_eng_end:

        .balign 8
        .globl tieba_ocr_model_chi_sim_size
tieba_ocr_model_chi_sim_size:
        .quad tieba_ocr_model_chi_sim_end - tieba_ocr_model_chi_sim
        .globl tieba_ocr_model_eng_size
tieba_ocr_model_eng_size:
        .quad tieba_ocr_model_eng_end - tieba_ocr_model_eng
